/*
 * Draws shapes, pixel arrays and images in software onto a 16-bit RGB565 surface supplied by the
 * caller. initSurface must come first: it sets the surface, its size and a clip covering all of
 * it, and until then the clip is empty and nothing is drawn. Rectangles, lines, pixel arrays and
 * image regions add the current translation to their coordinates, while ellipses do not; all of
 * them are then limited to the clip, which is kept in surface coordinates. Because the clip stays
 * inside the surface, it is also the bounds check for the pixel writes. Colours arrive as 8 bits
 * per channel and are cut down to 565 when stored.
 */
#include "fmk/GnoGraphics.h"

#include <algorithm>
#include <cstdlib>

#include "fmk/GnoImage.h"
#include "fmk/Math.h"
#include "fmk/SimdDispatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Keeps the top 5, 6 and 5 bits of red, green and blue and drops any alpha: 0xFF8040 becomes
// 0xF800 | 0x0400 | 0x0008 = 0xFC08.
inline std::uint16_t to565(std::uint32_t v) {
    return static_cast<std::uint16_t>(((v & 0xF80000u) >> 8) | ((v & 0xFC00u) >> 5) | ((v >> 3) & 0x1Fu));
}

// RGB565 spread so that the three fields have room to be multiplied by a 5-bit weight.
inline std::uint32_t spread(std::uint32_t p) { return (p | p << 16) & 0x07E0F81Fu; }
// Folds the green field, held in bits 21-26, back down between red and blue. The fields must be
// masked clean first, or leftover bits would be merged into the result.
inline std::uint16_t unspread(std::uint32_t v) { return static_cast<std::uint16_t>((v | v >> 16) & 0xFFFFu); }

#if PARLOMAT_SIMD_DISPATCH
// The conversion of the eight-pixel path below on twice the width, for processors with AVX2;
// the pack works within each 128-bit half, so the four groups of four words are put back in
// order. convertRowAvx2 returns how many pixels it did (a multiple of sixteen).
SIMD_AVX2 inline __m256i eight565(const std::uint32_t* p) {
    const __m256i rbMask = _mm256_set1_epi32(0x00F800F8);
    const __m256i gMask = _mm256_set1_epi32(0x0000FC00);
    const __m256i rbMul = _mm256_set1_epi32(0x20000004);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i x = _mm256_or_si256(_mm256_madd_epi16(_mm256_and_si256(v, rbMask), rbMul), _mm256_and_si256(v, gMask));
    return _mm256_srai_epi32(_mm256_slli_epi32(x, 11), 16);
}

SIMD_AVX2 std::ptrdiff_t convertRowAvx2(const std::uint32_t* __restrict s, std::uint16_t* __restrict d,
                                        std::ptrdiff_t n) {
    std::ptrdiff_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i packed = _mm256_packs_epi32(eight565(s + i), eight565(s + i + 8));
        // The pack leaves the groups as first-low, second-low, first-high, second-high; 0xD8
        // selects groups 0, 2, 1, 3, which restores pixel order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return i;
}
#endif

// One row of the plain frame copy: a conversion and a 16-bit store per pixel.
void convertRow(const std::uint32_t* __restrict s, std::uint16_t* __restrict d, std::ptrdiff_t n) {
    std::ptrdiff_t i = 0;
#if PARLOMAT_SIMD_DISPATCH
    // The check at run time is needed because the AVX2 instructions would fault on a processor
    // without them. The index carries on through the narrower loops: of 29 pixels, AVX2 does 16,
    // the eight-pixel loop 8 and the last loop 5.
    if (simdHasAvx2()) i = convertRowAvx2(s, d, n);
#endif
#if defined(__SSE2__)
    // Eight pixels at a time. The compiler vectorizes the plain loop too, but without a 32-to-16
    // bit pack in SSE2 it narrows with long shuffle chains. Here one multiply-add puts blue
    // ((B & 0xF8) x 4) and red ((R & 0xF8) x 8192) around green (G & 0xFC, bits 10-15), so that
    // the 565 word lies in bits 5-20; moved to the top half and shifted back arithmetically it is
    // a sign-extended 16-bit value, which the signed saturating pack passes unchanged.
    const __m128i rbMask = _mm_set1_epi32(0x00F800F8);
    const __m128i gMask = _mm_set1_epi32(0x0000FC00);
    const __m128i rbMul = _mm_set1_epi32(0x20000004);
    auto four = [&](const std::uint32_t* p) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i x = _mm_or_si128(_mm_madd_epi16(_mm_and_si128(v, rbMask), rbMul), _mm_and_si128(v, gMask));
        return _mm_srai_epi32(_mm_slli_epi32(x, 11), 16);
    };
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packs_epi32(four(s + i), four(s + i + 4)));
    }
#endif
    for (; i < n; i++) d[i] = to565(s[i]);
}

// One row of the blended copy: per channel (a * src + (255 - a) * dst) / 255.
void blendRow(const std::uint32_t* __restrict s, std::uint16_t* __restrict d, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; i++) {
        std::uint32_t v = s[i];
        std::uint32_t a = v >> 24, na = 255 - a;
        std::uint32_t p = d[i];
        // The surface fields are widened by shifting alone, so the low bits are zero and to565
        // cuts them off again: with a = 0 the pixel keeps its exact value. With a = 128, red 255
        // over red 0 gives 32640 / 255 = 128, stored as 16 of 31.
        std::uint32_t r = (a * ((v >> 16) & 0xFF) + na * ((p & 0xF800) >> 8)) / 255;
        std::uint32_t g = (a * ((v >> 8) & 0xFF) + na * ((p & 0x07E0) >> 3)) / 255;
        std::uint32_t b = (a * (v & 0xFF) + na * ((p << 3) & 0xFF)) / 255;
        d[i] = to565(r << 16 | g << 8 | b);
    }
}

} // namespace

GnoGraphics::GnoGraphics(Osp::Graphics::Canvas* c) { dynamic_ctor(c); }
GnoGraphics::~GnoGraphics() { dynamic_dtor(); }

// Zero width and height of the clip keep the drawing methods away from the null pixels pointer
// until initSurface has run.
void GnoGraphics::dynamic_ctor(Osp::Graphics::Canvas* c) {
    canvas = c;
    pixels = nullptr;
    alpha = nullptr;
    stride = 0;
    colour = 0;
    width = 0;
    height = 0;
    clipX = clipY = clipW = clipH = 0;
    translateX = translateY = 0;
}

void GnoGraphics::dynamic_dtor() {}

// The caller keeps ownership of both planes, as the destructor releases nothing. A null surface or
// a negative size gives an empty clip, which makes later drawing do nothing. The clip and the
// translation start afresh, but the colour is kept.
void GnoGraphics::initSurface(std::uint16_t* px, std::uint8_t* alphaPlane, std::int32_t w, std::int32_t h) {
    pixels = px;
    alpha = alphaPlane;
    if (px == nullptr || w < 0 || h < 0) w = h = 0;
    width = w;
    height = h;
    // In bytes, two per pixel; the drawing code halves it to step a uint16_t pointer from row to
    // row.
    stride = 2 * w;
    clipX = 0;
    clipY = 0;
    clipW = w;
    clipH = h;
    translateX = 0;
    translateY = 0;
}

// The components are not masked, so each must be 0-255; a larger or negative one would spill into
// the channels above it.
void GnoGraphics::setColor(std::int32_t red, std::int32_t green, std::int32_t blue) {
    colour = static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 |
             static_cast<std::uint32_t>(blue);
}

// Adds to the translation already in force. The sum is made unsigned so that an overflow wraps
// instead of being undefined behaviour.
void GnoGraphics::translate(std::int32_t x, std::int32_t y) {
    translateX = static_cast<std::int32_t>(static_cast<std::uint32_t>(translateX) + static_cast<std::uint32_t>(x));
    translateY = static_cast<std::int32_t>(static_cast<std::uint32_t>(translateY) + static_cast<std::uint32_t>(y));
}

// Intersects with the current clip, so repeated calls can only narrow it. The right and bottom
// edges are computed in 64 bits because x + w may exceed 32. With a clip of columns 0-239, x = 200
// and w = 100 leave clipX = 200 and clipW = 40; rectangles that do not meet give a size of 0.
void GnoGraphics::clipRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    std::int64_t x1 = std::max<std::int64_t>(clipX, x);
    std::int64_t y1 = std::max<std::int64_t>(clipY, y);
    std::int64_t x2 = std::min<std::int64_t>(std::int64_t(clipX) + clipW, std::int64_t(x) + w);
    std::int64_t y2 = std::min<std::int64_t>(std::int64_t(clipY) + clipH, std::int64_t(y) + h);
    clipX = static_cast<std::int32_t>(x1);
    clipY = static_cast<std::int32_t>(y1);
    clipW = static_cast<std::int32_t>(std::max<std::int64_t>(0, x2 - x1));
    clipH = static_cast<std::int32_t>(std::max<std::int64_t>(0, y2 - y1));
}

void GnoGraphics::setClip(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void GnoGraphics::fillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    std::int64_t x1 = std::int64_t(x) + translateX, y1 = std::int64_t(y) + translateY;
    std::int64_t x2 = x1 + w, y2 = y1 + h;
    // The edges are half-open, x2 and y2 being the first column and row outside. A zero or
    // negative size therefore ends at the test below, as does an empty clip, before pixels is
    // touched.
    x1 = std::max<std::int64_t>(x1, clipX);
    y1 = std::max<std::int64_t>(y1, clipY);
    x2 = std::min<std::int64_t>(x2, std::int64_t(clipX) + clipW);
    y2 = std::min<std::int64_t>(y2, std::int64_t(clipY) + clipH);
    if (x1 >= x2 || y1 >= y2) return;
    const std::uint16_t c = to565(colour);
    const std::ptrdiff_t rowWords = stride / 2;
    for (std::int64_t j = y1; j < y2; j++) {
        std::uint16_t* row = pixels + j * rowWords;
        std::fill(row + x1, row + x2, c);
    }
}

void GnoGraphics::drawRGB(const std::int32_t* rgb, std::int32_t offset, std::int32_t scanLength, std::int32_t x,
                          std::int32_t y, std::int32_t w, std::int32_t h, bool processAlpha) {
    if (rgb == nullptr) return;
    std::int64_t tx = std::int64_t(x) + translateX, ty = std::int64_t(y) + translateY;
    std::int64_t cw = w, ch = h, off = offset;
    if (tx < clipX) {
        // Cutting columns off the left must also advance the source: drawn at -3 with the clip at
        // 0, a width of 10 becomes 7 and reading starts 3 words later. Rows cut off the top
        // advance it by whole scan lines in the same way.
        std::int64_t d = clipX - tx;
        cw -= d;
        off += d;
        tx = clipX;
    }
    if (ty < clipY) {
        std::int64_t d = clipY - ty;
        ch -= d;
        off += d * scanLength;
        ty = clipY;
    }
    if (tx + cw > std::int64_t(clipX) + clipW) cw = std::int64_t(clipX) + clipW - tx;
    if (ty + ch > std::int64_t(clipY) + clipH) ch = std::int64_t(clipY) + clipH - ty;
    if (cw < 1 || ch < 1) return;

    // Read as unsigned so that the alpha shift yields 0-255 and the opacity test can compare whole
    // words.
    const std::uint32_t* src = reinterpret_cast<const std::uint32_t*>(rgb);
    const std::ptrdiff_t rowWords = stride / 2;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(cw);

    bool blend = false;
    // Looks for one visible pixel that is not fully opaque. Alpha sits in the top byte, so any
    // word below 0xFF000000 has alpha under 255. An opaque picture then takes the cheaper
    // conversion, with the same result as blending at 255.
    if (processAlpha) {
        for (std::int64_t j = 0; j < ch && !blend; j++) {
            const std::uint32_t* s = src + off + j * scanLength;
            for (std::ptrdiff_t i = 0; i < n; i++) {
                if (s[i] < 0xFF000000u) {
                    blend = true;
                    break;
                }
            }
        }
    }

    // A clipped width equal to the surface width means that tx is 0, which is why the call below
    // adds only the row offset.
    if (!blend && scanLength == cw && rowWords == cw) {
        // Source and surface rows both follow on without gaps (the whole-frame copy): one run.
        convertRow(src + off, pixels + ty * rowWords, n * static_cast<std::ptrdiff_t>(ch));
        return;
    }
    for (std::int64_t j = 0; j < ch; j++) {
        const std::uint32_t* s = src + off + j * scanLength;
        std::uint16_t* d = pixels + (ty + j) * rowWords + tx;
        if (blend) {
            blendRow(s, d, n);
        } else {
            convertRow(s, d, n);
        }
    }
}

// Bresenham's line in all directions, both end points included. err holds the combined error of
// the two axes, with dy kept negative, and a step may move along one axis or both. From (0,0) to
// (3,1) it starts with err = 2 and sets (0,0), (1,0), (2,1) and (3,1).
void GnoGraphics::drawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    std::int64_t ax = std::int64_t(x1) + translateX, ay = std::int64_t(y1) + translateY;
    std::int64_t bx = std::int64_t(x2) + translateX, by = std::int64_t(y2) + translateY;
    const std::uint16_t c = to565(colour);
    const std::ptrdiff_t rowWords = stride / 2;
    std::int64_t dx = std::llabs(bx - ax), dy = -std::llabs(by - ay);
    std::int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        // Tested for each pixel, not by shortening the line beforehand, so a clipped line keeps
        // the same pixels as the full one. The walk still visits the steps outside, so its time
        // depends on the full length.
        if (ax >= clipX && ax < std::int64_t(clipX) + clipW && ay >= clipY && ay < std::int64_t(clipY) + clipH) {
            pixels[ay * rowWords + ax] = c;
        }
        if (ax == bx && ay == by) break;
        std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

// The far edges lie at x + w and y + h, so the outline covers one column and one row more than
// fillRect with the same arguments: x = 2 and w = 4 touch columns 2 to 6.
void GnoGraphics::drawRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    std::int32_t r = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(w));
    std::int32_t b = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(h));
    drawLine(x, y, r, y);
    drawLine(r, y, r, b);
    drawLine(x, b, r, b);
    drawLine(x, y, x, b);
}

void GnoGraphics::drawRoundRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t,
                                std::int32_t) {
    drawRect(x, y, w, h);
}

void GnoGraphics::fillRoundRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t,
                                std::int32_t) {
    fillRect(x, y, w, h);
}

// The ellipse inscribed in (x, y, w, h), row by row: for the row at vertical offset v from the
// centre (as a fraction of the half height, x 10000), the half width is cos(arcsin(v)) of the
// horizontal half axis. Not translated.
static void ellipseRows(GnoGraphics* g, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool fill) {
    if (w <= 0 || h <= 0 || g->pixels == nullptr) return;
    const std::uint16_t c = to565(g->colour);
    const std::ptrdiff_t rowWords = g->stride / 2;
    const std::int64_t cx2 = 2 * std::int64_t(x) + w - 1; // twice the centre column
    const std::int64_t cy2 = 2 * std::int64_t(y) + h - 1;
    const std::int64_t y0 = std::max<std::int64_t>(y, g->clipY);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(y) + h, std::int64_t(g->clipY) + g->clipH);
    for (std::int64_t row = y0; row < y1; row++) {
        // Doubled coordinates keep a centre between two rows exact. Dividing by h, not h - 1,
        // keeps the end rows short of the full 10000, so they retain some width: for h = 4 the
        // rows give -7500, -2500, 2500 and 7500.
        std::int64_t v = (2 * row - cy2) * 10000 / h; // -10000 .. 10000
        if (v < -10000) v = -10000;
        if (v > 10000) v = 10000;
        std::int32_t angle = Math::arcsin(static_cast<std::int32_t>(v));
        std::int64_t half2 = std::int64_t(w - 1) * Math::cos(angle) / 10000; // twice the half width
        // Halves are rounded outwards so that both sides match: with cx2 = 3 and half2 = 2, the
        // ends 0.5 and 2.5 become columns 0 and 3.
        std::int64_t left = (cx2 - half2) / 2, right = (cx2 + half2 + 1) / 2;
        std::int64_t lo = std::max<std::int64_t>(left, g->clipX);
        std::int64_t hi = std::min<std::int64_t>(right, std::int64_t(g->clipX) + g->clipW - 1);
        std::uint16_t* p = g->pixels + row * rowWords;
        if (fill) {
            for (std::int64_t i = lo; i <= hi; i++) p[i] = c;
        } else {
            // The unclipped ends are tested one by one; using lo and hi here would draw a false
            // edge along the border of the clip.
            if (left >= g->clipX && left < std::int64_t(g->clipX) + g->clipW) p[left] = c;
            if (right >= g->clipX && right < std::int64_t(g->clipX) + g->clipW) p[right] = c;
        }
    }
}

void GnoGraphics::drawArc(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t, std::int32_t) {
    ellipseRows(this, x, y, w, h, false);
}

void GnoGraphics::fillArc(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t, std::int32_t) {
    ellipseRows(this, x, y, w, h, true);
}

void GnoGraphics::drawImage(GnoImage* img, std::int32_t x, std::int32_t y, std::int32_t anchor) {
    // Needed although drawRegion checks for null as well, because the image size is read for the
    // call.
    if (img == nullptr) return;
    drawRegion(img, 0, 0, img->width, img->height, 0, x, y, anchor);
}

void GnoGraphics::drawRegion(GnoImage* img, std::int32_t xSrc, std::int32_t ySrc, std::int32_t w, std::int32_t h,
                             std::int32_t transform, std::int32_t xDst, std::int32_t yDst, std::int32_t) {
    if (img == nullptr || img->pixels == nullptr || pixels == nullptr || transform < 0 || transform > 7) return;
    // A source rectangle reaching outside the image is refused as a whole, not trimmed, so the
    // pixel index below stays within the image.
    if (w <= 0 || h <= 0 || xSrc < 0 || ySrc < 0 || std::int64_t(xSrc) + w > img->width ||
        std::int64_t(ySrc) + h > img->height) {
        return;
    }
    // Transforms 4 to 7 exchange the axes, so a region of 2 x 3 pixels covers 3 x 2 on the
    // surface.
    const bool swap = (transform & 4) != 0;
    const std::int64_t dw = swap ? h : w, dh = swap ? w : h;
    const std::int64_t tx = std::int64_t(xDst) + translateX, ty = std::int64_t(yDst) + translateY;
    const std::int64_t x0 = std::max<std::int64_t>(tx, clipX), y0 = std::max<std::int64_t>(ty, clipY);
    const std::int64_t x1 = std::min<std::int64_t>(tx + dw, std::int64_t(clipX) + clipW);
    const std::int64_t y1 = std::min<std::int64_t>(ty + dh, std::int64_t(clipY) + clipH);
    if (x0 >= x1 || y0 >= y1) return;

    // The alpha plane counts only when the image is marked transparent and has one. Without it and
    // with full global alpha, the 565 words are copied unchanged.
    const bool plain = !(img->transparent && img->alpha != nullptr) && img->globalAlpha == 255;
    const std::ptrdiff_t rowWords = stride / 2;
    for (std::int64_t j = y0; j < y1; j++) {
        std::uint16_t* d = pixels + j * rowWords;
        for (std::int64_t i = x0; i < x1; i++) {
            std::int64_t di = i - tx, dj = j - ty; // position inside the transformed region
            std::int64_t sx, sy;
            // Maps backwards from the destination to the source, so each visible destination pixel
            // is visited once and no gaps arise. For transform 5 with w = 2 and h = 3, destination
            // (0,0) reads source (0,2) and destination (2,0) reads source (0,0): the left column,
            // read upwards, becomes the top row.
            switch (transform) {
            case 0:
                sx = di;
                sy = dj;
                break;
            case 1:
                sx = di;
                sy = h - 1 - dj;
                break; // mirror + rotate 180
            case 2:
                sx = w - 1 - di;
                sy = dj;
                break; // mirror
            case 3:
                sx = w - 1 - di;
                sy = h - 1 - dj;
                break; // rotate 180
            case 4:
                sx = dj;
                sy = di;
                break; // mirror + rotate 270
            case 5:
                sx = dj;
                sy = h - 1 - di;
                break; // rotate 90
            case 6:
                sx = w - 1 - dj;
                sy = di;
                break; // rotate 270
            default:
                sx = w - 1 - dj;
                sy = h - 1 - di;
                break; // mirror + rotate 90
            }
            // The same index serves the pixels and the alpha plane, so both must have the layout
            // of img->width entries per row.
            std::size_t k = static_cast<std::size_t>((ySrc + sy) * img->width + xSrc + sx);
            std::uint32_t s = img->pixels[k];
            if (plain) {
                d[i] = static_cast<std::uint16_t>(s);
                continue;
            }
            std::uint32_t a = img->globalAlpha;
            // Multiplies the two alphas as fractions of 255, with 127 added to round to nearest.
            if (img->transparent && img->alpha != nullptr) a = (a * img->alpha[k] + 127) / 255;
            // Reduced to a weight in 32nds: 255 gives 32, 128 gives 16, and values below 7 give 0
            // and leave the surface pixel alone.
            std::uint32_t a5 = (a + 1) >> 3; // 0 .. 32
            if (a5 == 0) continue;
            if (a5 >= 32) {
                d[i] = static_cast<std::uint16_t>(s);
                continue;
            }
            std::uint32_t sv = spread(s), dv = spread(d[i]);
            // The weights add up to 32, so a channel grows by at most 5 bits and stays within the
            // gap above it, and all three are blended in one multiplication per pixel. The mask
            // removes the fractions that the shift moves into the gaps. Red 31 over 0 at weight 16
            // gives 496 >> 5 = 15.
            d[i] = unspread(((sv * a5 + dv * (32 - a5)) >> 5) & 0x07E0F81Fu);
        }
    }
}
