#pragma once
// The painter of one image resource. Its size always equals the size of its image (0 x 0
// without one). Image files named with their place, "/Res/mic_led_0_192_83_86.png" (x 0, y 192,
// 83 x 86) or "/Res/wheels_15_176_179_64_32.png" (frame 15 at 176, 179, 64 x 32), place the
// painter there when they are set by path and the numbers match the image's size.

#include <cstdint>

#include "AbstractPainter.h"
#include "Osp/Base/String.h"

class PaImage : public AbstractPainter {
public:
    PaImage();                         // no image, rectangle (0, 0, 0, 0)
    explicit PaImage(std::int32_t id); // set(id, 0, 0)
    ~PaImage() override;

    // "PaImage 0x........: " + the image's text + ", " + the bounds' text (+ ", " + the pixel
    // properties' text); the caller deletes it.
    Osp::Base::String* toString() override;
    // Takes only b's position; true when b's size equals the image's.
    bool setBounds(Bounds* b) override;
    // The image with its top-left pixel at (offX + x, offY + y), cut to target and clip.
    void paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) override;
    void refresh() override;

    // Registers the image file at path (UTF-8), shows it and places the painter from the numbers
    // of the path.
    virtual void set(const char* path, bool premultiply, bool opaque);
    // The same; the registry takes path (null: no image).
    virtual void set(Osp::Base::String* path, bool premultiply, bool opaque);
    // Shows image id (Res::Null: none) at (x, y); the size becomes the image's.
    virtual void set(std::int32_t id, std::int32_t x, std::int32_t y);
    // set(id) at the current position.
    virtual void setImage(std::int32_t id);
    virtual std::int32_t getImage();
    virtual void setPos(std::int32_t x, std::int32_t y);

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t imageId;

protected:
    void dynamic_ctor();
    void dynamic_dtor();
};
