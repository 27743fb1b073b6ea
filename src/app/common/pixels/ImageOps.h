#pragma once
// Clipped drawing: each function cuts the requested area to the target image and to a clip
// rectangle (in target coordinates, always given) and hands only the visible part to the
// unclipped AppImage operation. props may be null.

#include <cstdint>

class AppImage;
class Bounded;
class PixProps;

class ImageOps {
public:
    // All of src with its top-left pixel at (x, y).
    static void blend(AppImage* dst, AppImage* src, std::int32_t x, std::int32_t y, Bounded* clip, PixProps* props);
    // The colour rectangle (x, y, w, h); nothing when the adjusted colour is fully transparent.
    static void blend(AppImage* dst, std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      Bounded* clip, PixProps* props);
    // Fills area by stretching column sx (horizontal) or row sy (vertical) of src: row k (column
    // k) of the area shows source pixel (sx, sy + k) ((sx + k, sy)), whatever part is visible.
    static void blendStretched(AppImage* dst, AppImage* src, std::int32_t sx, std::int32_t sy, bool horizontal,
                               Bounded* area, Bounded* clip, PixProps* props);
    // Writes src reduced to 1/16 of its width into dst: src placed at full-width column dx,
    // source column k goes to destination column (dx + k) >> 4, rows from dy; each destination
    // pixel is (15 + sum of the channel over its source pixels) >> 4, uncovered parts counting
    // as transparent.
    static void copyWidth16To1(AppImage* src, AppImage* dst, std::int32_t dx, std::int32_t dy);

    static void static_ctor() {}
    static void static_dtor() {}
};
