#pragma once
// A nine-patch painter: an image resized to any rectangle at least as large as the image. One
// stretch column sc and one stretch row sr cut the image into nine parts; the corners are copied
// as they are (each showing the image up to, not including, sc and sr), the edges are stretched
// from image column sc or row sr, and the centre is filled with the image pixel (sc, sr). Files
// name their stretch column and row, "/Res/menu_bg_x16y16.png" (column 16, row 16).

#include <cstdint>

#include "AbstractPainter.h"
#include "Osp/Base/String.h"

class AppImage;

class PaStretcher : public AbstractPainter {
public:
    // Indices of the nine sub-rectangles.
    enum Part { TOP_LEFT, TOP, TOP_RIGHT, LEFT, CENTRE, RIGHT, BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT, PART_COUNT };

    PaStretcher(); // no image, rectangle (0, 0, 0, 0)
    PaStretcher(std::int32_t id, std::int32_t sc, std::int32_t sr);
    // set(id, sc, sr), then the size w x h (raised to the image size).
    PaStretcher(std::int32_t id, std::int32_t sc, std::int32_t sr, std::int32_t w, std::int32_t h);
    ~PaStretcher() override;

    // "PaStretcher 0x........: " + the image's text + ", stretchColumn = " + sc +
    // ", stretchRow = " + sr + ", " + the bounds' text (+ ", " + the pixel properties' text).
    Osp::Base::String* toString() override;
    // Takes b's position and its size raised to the image size (0 x 0 without image); true when
    // b's size was taken unchanged.
    bool setBounds(Bounds* b) override;
    void paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) override;
    void refresh() override;

    // Registers the image file at path (UTF-8); the stretch column and row come from the path's
    // numbers when there are exactly two and both lie inside the image, else the middle.
    virtual void set(const char* path, bool premultiply, bool opaque);
    // The same; the registry takes path (null: no image).
    virtual void set(Osp::Base::String* path, bool premultiply, bool opaque);
    // Image id (Res::Null: none, size 0 x 0) with stretch column sc and row sr; the size is
    // raised to the image's where smaller.
    virtual void set(std::int32_t id, std::int32_t sc, std::int32_t sr);
    // Recomputes the nine parts from the current rectangle; nothing without image.
    virtual void updateSubBounds();
    virtual std::int32_t getImage();
    virtual std::int32_t getStretchRow();
    virtual std::int32_t getStretchColumn();

    // The sub-rectangle of part (between paints they describe the unmoved rectangle).
    Bounds* getSubBounds(Part part) { return subBounds[part]; }

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t imageId;
    std::int32_t stretchColumn;
    std::int32_t stretchRow;
    Bounds* subBounds[PART_COUNT]; // owned

protected:
    // The image, or null without one (or when the id is not an image).
    AppImage* image();
    // Draws the nine parts, as they lie now, in the order centre, corners, top, bottom, left,
    // right; r is a work rectangle, p the combined properties.
    void paintParts(AppImage* target, AppImage* img, Bounded* clip, Bounds* r, PixProps* p);

    void dynamic_ctor();
    void dynamic_dtor();
};
