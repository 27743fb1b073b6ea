#pragma once
// The raster all drawing goes into: 32-bit 0xAARRGGBB words with the colour channels
// premultiplied by alpha, row by row from the top, pixel (x, y) at index x + y * w.
// The image's own operations never clip: every rectangle handed to them must lie inside the
// image(s) concerned (ImageOps does the clipping). Image loops run each row from its right end
// to its left end, rows from top to bottom.
//
// Every colour formula works on two channel pairs at once, RB = x & 0x00FF00FF and
// AG = (x >> 8) & 0x00FF00FF; for valid premultiplied input the results equal the per-channel
// forms given with each function.

#include <cstdint>

#include "fmk/GnoObject.h"

class PixProps;

class AppImage : public GnoObject {
public:
    AppImage();                                                   // empty, 0 x 0
    AppImage(std::int32_t w, std::int32_t h);                     // transparent pixels
    AppImage(std::int32_t w, std::int32_t h, std::uint32_t argb); // filled with argb
    explicit AppImage(AppImage* src);                             // a copy; opaque is false
    ~AppImage() override;

    // "AppImage 0x........: w = W, h = H"; the caller deletes it.
    Osp::Base::String* toString() override;

    // w >= 1 and h >= 1: takes that size, keeping a pixel array of exactly w * h entries with its
    // contents, else making a new zeroed one. Otherwise (or when w * h exceeds the array limit of
    // 16,777,215 or memory runs out) the image becomes empty.
    virtual void allocate(std::int32_t w, std::int32_t h);
    // Each colour channel becomes (ch * (A + 1)) >> 8.
    virtual void premult();
    // For 0 < A < 255 each colour channel becomes 255 * ch / A (at most 255).
    virtual void unpremult();

    virtual std::uint32_t get(std::int32_t x, std::int32_t y);
    virtual void set(std::uint32_t argb, std::int32_t x, std::int32_t y);
    // Source over of argb onto one pixel.
    virtual void blend(std::uint32_t argb, std::int32_t x, std::int32_t y);
    // Fills the whole image.
    virtual void set(std::uint32_t argb);
    // Fills the rectangle.
    virtual void set(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Copies the w x h block of src at (sx, sy) to (dx, dy).
    virtual void set(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::int32_t dx,
                     std::int32_t dy);
    // Copies all of src to (x, y).
    virtual void set(AppImage* src, std::int32_t x, std::int32_t y);
    // Copies src's whole pixel array over this one's from index 0 (this one must be as large).
    virtual void set(AppImage* src);
    // Colour rectangle: alpha 0 does nothing, alpha 255 fills, otherwise source over.
    virtual void blend(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // The colour rectangle with applyProps(argb, props).
    virtual void blend(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                       PixProps* props);
    // Plain image blend: a copy when src->opaque, else source over per pixel.
    virtual void blend(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::int32_t dx,
                       std::int32_t dy);
    // alpha <= 0: nothing; alpha > 255: the plain blend; else the faded blend with factor alpha.
    virtual void blend(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::int32_t dx,
                       std::int32_t dy, std::int32_t alpha);
    // props null or neutral: the plain blend; only opacity set: the faded blend; otherwise every
    // source pixel goes through applyProps and source over (opaque not consulted).
    virtual void blend(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::int32_t dx,
                       std::int32_t dy, PixProps* props);
    // Coloured mask: applyProps(argb, props) scaled per pixel by the alpha of the mask pixel at
    // (mx + i, my + j), put on (dx + i, dy + j) by source over.
    virtual void blend(std::uint32_t argb, AppImage* mask, std::int32_t mx, std::int32_t my, std::int32_t w,
                       std::int32_t h, std::int32_t dx, std::int32_t dy, PixProps* props);

    // Per channel (c0 * (256 - t) + c1 * t) >> 8, t in 0..256.
    static std::uint32_t argbLerp(std::uint32_t c0, std::uint32_t c1, std::int32_t t);
    // o > 255: s; else every channel (alpha included) (ch * o) >> 8. With o in 0..256 this is
    // also the coverage scaling used by masks and glyphs.
    static std::uint32_t scaleOpacity(std::uint32_t s, std::int32_t o);
    // Towards black (l < 256) or the premultiplied white of the same alpha (l > 256).
    static std::uint32_t scaleLightness(std::uint32_t s, std::int32_t l);
    // argbLerp(grey, s, sat) with grey g = (55 R + 183 G + 18 B) >> 8.
    static std::uint32_t scaleSaturation(std::uint32_t s, std::int32_t sat);
    // scaleOpacity(scaleSaturation(scaleLightness(s, l), sat), o); p null: s.
    static std::uint32_t applyProps(std::uint32_t s, PixProps* p);

    // px[i] = source over of s on d: per channel s.ch + ((d.ch * inv) >> 8), inv = 256 - s.A.
    static void blend(std::uint32_t* px, std::int32_t i, std::uint32_t s, std::uint32_t d);
    // px[i] = faded source over of s on d with factor f in 1..255:
    // inv = (65536 - s.A * f) >> 8, per channel (s.ch * f + d.ch * inv) >> 8.
    static void blend(std::uint32_t* px, std::int32_t i, std::uint32_t s, std::uint32_t d, std::int32_t f);
    // The faded form with the pairs already split (RB and AG of s and d) and inv computed.
    static void blend(std::uint32_t* px, std::int32_t i, std::uint32_t sRB, std::uint32_t sAG, std::uint32_t dRB,
                      std::uint32_t dAG, std::int32_t f, std::uint32_t inv);
    // Source over as a value: the colour of s put on d.
    static std::uint32_t over(std::uint32_t s, std::uint32_t d);

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t w;
    std::int32_t h;
    std::uint32_t* pixels; // newArr array of w * h words, owned; null when empty
    bool opaque;           // no transparency: the plain blend copies instead of blending

protected:
    void dynamic_ctor();
    void dynamic_dtor();
};
