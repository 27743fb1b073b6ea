#pragma once
// One line of text: a string resource drawn in a font resource and a colour. The painter is as
// wide as the string measures and as high as the font's line height; refresh() measures the
// same ids again (after a language change).

#include <cstdint>

#include "AbstractPainter.h"
#include "Osp/Base/String.h"

class PaTextLabel : public AbstractPainter {
public:
    PaTextLabel(); // empty: ids Res::Null, colour 0, rectangle (0, 0, 0, 0)
    PaTextLabel(std::int32_t strId, std::int32_t fntId, std::uint32_t argb, std::int32_t x, std::int32_t y);
    ~PaTextLabel() override;

    // "PaTextLabel 0x........: " + the string + ", " + fntId + ", " + argb as 0x........ + ", " +
    // the bounds' text (+ ", true" when the painter has pixel properties).
    Osp::Base::String* toString() override;
    // Takes only b's position; true when b equals the label's rectangle afterwards.
    bool setBounds(Bounds* b) override;
    // The string with its line top at the label's corner, cut to the label's own rectangle, the
    // clip and the target.
    void paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) override;
    // Measures the string again.
    void refresh() override;

    // Stores the ids and colour; when neither id is Res::Null the size becomes the string's width
    // by the font's line height (otherwise it stays); then the position.
    virtual void set(std::int32_t strId, std::int32_t fntId, std::uint32_t argb, std::int32_t x, std::int32_t y);
    // A new string at b's position.
    virtual void set(std::int32_t strId, Bounds* b);
    // New string, font and colour at the current position.
    virtual void set(std::int32_t strId, std::int32_t fntId, std::uint32_t argb);
    // A new string.
    virtual void set(std::int32_t strId);
    virtual void setPos(std::int32_t x, std::int32_t y);
    virtual void setArgb(std::uint32_t argb);
    virtual std::int32_t getStrId();
    virtual std::int32_t getFntId();
    virtual std::uint32_t getArgb();

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t strId;
    std::int32_t fntId;
    std::uint32_t argb; // premultiplied

protected:
    void dynamic_ctor();
    void dynamic_dtor();
};
