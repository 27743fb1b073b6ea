/*
 * Draws into an AppImage by cutting the requested rectangle, held in a pooled Bounds, to the
 * target and the clip, then passing what is left to the unclipped AppImage operation. cutTo
 * settles who gives the rectangle back: after true the caller must free it, after false it is
 * already in the pool. As cutting can move the rectangle's origin, the image-based drawing
 * functions compare it with the requested origin to find the matching source pixels.
 * copyWidth16To1 works differently: it takes no clip and writes straight to the pixel array.
 */
#include "ImageOps.h"

#include "AppImage.h"
#include "Bounds.h"
#include "PixProps.h"

// Cuts r to the image and then to the clip; false (r freed) when nothing is left.
static bool cutTo(Bounds* r, AppImage* dst, Bounded* clip) {
    Bounds::intersect(r, dst->w, dst->h);
    if (Bounds::isValid(r)) {
        Bounds::intersect(r, clip);
        if (Bounds::isValid(r)) return true;
    }
    r->free();
    return false;
}

void ImageOps::blend(AppImage* dst, AppImage* src, std::int32_t x, std::int32_t y, Bounded* clip, PixProps* props) {
    Bounds* r = Bounds::alloc(x, y, src->w, src->h);
    if (!cutTo(r, dst, clip)) return;
    // The source offset is what the cut removed at the left and top: with x = -3 and r->x = 0,
    // drawing starts at source column 3.
    dst->blend(src, r->x - x, r->y - y, r->w, r->h, r->x, r->y, props);
    r->free();
}

void ImageOps::blend(AppImage* dst, std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     Bounded* clip, PixProps* props) {
    std::uint32_t col = AppImage::applyProps(argb, props);
    if ((col >> 24) == 0) return;
    Bounds* r = Bounds::alloc(x, y, w, h);
    if (!cutTo(r, dst, clip)) return;
    dst->blend(col, r->x, r->y, r->w, r->h);
    r->free();
}

void ImageOps::blendStretched(AppImage* dst, AppImage* src, std::int32_t sx, std::int32_t sy, bool horizontal,
                              Bounded* area, Bounded* clip, PixProps* props) {
    Bounds* r = Bounds::alloc(area);
    // The uncut origin must be saved before cutTo, because the source row or column is counted
    // from it.
    std::int32_t ax = r->x;
    std::int32_t ay = r->y;
    if (!cutTo(r, dst, clip)) return;
    if (horizontal) {
        for (std::int32_t i = 0; i < r->h; i++) {
            std::uint32_t col = AppImage::applyProps(src->get(sx, sy + (r->y - ay) + i), props);
            if ((col >> 24) != 0) dst->blend(col, r->x, r->y + i, r->w, 1);
        }
    } else {
        for (std::int32_t j = 0; j < r->w; j++) {
            std::uint32_t col = AppImage::applyProps(src->get(sx + (r->x - ax) + j, sy), props);
            if ((col >> 24) != 0) dst->blend(col, r->x + j, r->y, 1, r->h);
        }
    }
    r->free();
}

void ImageOps::copyWidth16To1(AppImage* src, AppImage* dst, std::int32_t dx, std::int32_t dy) {
    if (src->w <= 0 || src->h <= 0) return;
    // With dx = 20 and a width of 30, X runs from 1 to 3, taking source columns 0-11, 12-27 and
    // 28-29. The caller must make sure these columns and the rows from dy exist in dst.
    std::int32_t first = dx >> 4;
    std::int32_t last = (dx + src->w - 1) >> 4;
    for (std::int32_t y = 0; y < src->h; y++) {
        const std::uint32_t* row = src->pixels + y * src->w;
        std::uint32_t* out = dst->pixels + (dy + y) * dst->w;
        for (std::int32_t X = first; X <= last; X++) {
            // Source columns k with (dx + k) >> 4 == X, limited to the image.
            std::int32_t k0 = (X << 4) - dx;
            std::int32_t k1 = k0 + 16;
            if (k0 < 0) k0 = 0;
            if (k1 > src->w) k1 = src->w;
            std::uint32_t a = 0, r = 0, g = 0, b = 0;
            for (std::int32_t k = k0; k < k1; k++) {
                std::uint32_t p = row[k];
                a += p >> 24;
                r += (p >> 16) & 0xFF;
                g += (p >> 8) & 0xFF;
                b += p & 0xFF;
            }
            // Sixteen full channels give (15 + 4080) >> 4 = 255, so no sum spills into the next
            // channel, and a single 1 still gives 1.
            out[X] = ((15 + a) >> 4) << 24 | ((15 + r) >> 4) << 16 | ((15 + g) >> 4) << 8 | ((15 + b) >> 4);
        }
    }
}
