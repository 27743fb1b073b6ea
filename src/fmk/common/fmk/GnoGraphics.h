#pragma once
// Drawing into a 16-bit RGB565 pixel buffer held in memory: the frame the platform shows
// (CanvasGraphics) or the pixels of a GnoImage (ImageGraphics). Every pixel written lies inside
// the clip rectangle; the clip can only shrink. Destroying a graphics object frees nothing of
// the surface.

#include <cstdint>

#include "fmk/GnoObject.h"

namespace Osp::Graphics {
class Canvas;
}

class GnoImage;

class GnoGraphics : public GnoObject {
public:
    explicit GnoGraphics(Osp::Graphics::Canvas* canvas);
    ~GnoGraphics() override;

    // Stores the platform canvas of the current frame (not used for drawing).
    void SetCanvas(Osp::Graphics::Canvas* c) { canvas = c; }

    void setColor(std::int32_t rgb) { colour = static_cast<std::uint32_t>(rgb); }
    void setColor(std::int32_t red, std::int32_t green, std::int32_t blue);
    std::int32_t getColor() { return static_cast<std::int32_t>(colour); }

    // Adds to the translation applied to the drawing operations that say so.
    void translate(std::int32_t x, std::int32_t y);
    std::int32_t getTranslatedX() { return translateX; }
    std::int32_t getTranslatedY() { return translateY; }

    // Intersects the clip with the rectangle (not translated).
    void clipRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Does nothing: the clip can only shrink.
    void setClip(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    std::int32_t getClipX() { return clipX; }
    std::int32_t getClipY() { return clipY; }
    std::int32_t getClipWidth() { return clipW; }
    std::int32_t getClipHeight() { return clipH; }

    // Writes the current colour as RGB565 into the translated rectangle, clipped. No blending.
    void fillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Copies w x h 0xAARRGGBB values (the first at rgb[offset], rows scanLength apart) to the
    // translated (x, y), clipped. With processAlpha, and only when some value inside the clipped
    // rectangle has alpha below 255, each channel becomes (a * src + (255 - a) * dst) / 255;
    // otherwise values are converted and stored whatever their alpha.
    void drawRGB(const std::int32_t* rgb, std::int32_t offset, std::int32_t scanLength, std::int32_t x, std::int32_t y,
                 std::int32_t w, std::int32_t h, bool processAlpha);
    void drawRGB(const std::uint32_t* rgb, std::int32_t offset, std::int32_t scanLength, std::int32_t x, std::int32_t y,
                 std::int32_t w, std::int32_t h, bool processAlpha) {
        drawRGB(reinterpret_cast<const std::int32_t*>(rgb), offset, scanLength, x, y, w, h, processAlpha);
    }

    // Bresenham line between the translated end points, both included.
    void drawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // The four edges, the right and bottom ones at x + w and y + h.
    void drawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // The plain rectangle; the corner sizes are not used.
    void drawRoundRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t arcW,
                       std::int32_t arcH);
    void fillRoundRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t arcW,
                       std::int32_t arcH);
    // Outline or filled area of the whole ellipse inscribed in the rectangle (not translated);
    // the angles are not used.
    void drawArc(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t startAngle,
                 std::int32_t arcAngle);
    void fillArc(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t startAngle,
                 std::int32_t arcAngle);
    // drawRegion of the whole image without a transform; the anchor is not used (top left).
    void drawImage(GnoImage* img, std::int32_t x, std::int32_t y, std::int32_t anchor);
    // Copies the region (xSrc, ySrc, w, h) of img to the translated (xDst, yDst) under transform
    // 0 .. 7 (0 none, 1 mirror + 180, 2 mirror, 3 rotate 180, 4 mirror + 270, 5 rotate 90,
    // 6 rotate 270, 7 mirror + 90; bit 2 exchanges the axes), clipped. Images with transparency
    // or a global alpha below 255 are blended in 5-bit steps; the anchor is not used.
    void drawRegion(GnoImage* img, std::int32_t xSrc, std::int32_t ySrc, std::int32_t w, std::int32_t h,
                    std::int32_t transform, std::int32_t xDst, std::int32_t yDst, std::int32_t anchor);

    static void static_ctor() {}
    static void static_dtor() {}

    Osp::Graphics::Canvas* canvas; // not owned
    std::uint16_t* pixels;         // the surface, row-major, not owned
    std::uint8_t* alpha;           // the surface's alpha plane or null, not owned
    std::int32_t stride;           // bytes per row
    std::uint32_t colour;          // 0xRRGGBB, top byte ignored
    std::int32_t width;
    std::int32_t height;
    std::int32_t clipX;
    std::int32_t clipY;
    std::int32_t clipW;
    std::int32_t clipH;
    std::int32_t translateX;
    std::int32_t translateY;

protected:
    void dynamic_ctor(Osp::Graphics::Canvas* c);
    void dynamic_dtor();
    // Sets pixels to the whole surface with full clip and no translation.
    void initSurface(std::uint16_t* px, std::uint8_t* alphaPlane, std::int32_t w, std::int32_t h);
};
