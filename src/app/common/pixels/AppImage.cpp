/*
 * Stores premultiplied ARGB pixels and does the arithmetic on them: fills, copies, source over,
 * fading, masks and colour adjustment. allocate keeps w, h and pixels in agreement, and the other
 * methods index the array from those fields. The blend overloads first send simple cases to
 * cheaper ones (a copy for opaque images, a fill for opaque colours, the faded form when only
 * opacity is set) and then work row by row. Plain image rows go through overRow, which has vector
 * paths that must give the same result as overPx.
 */
#include "AppImage.h"

#include <algorithm>
#include <cstring>

#include "PixProps.h"
#include "fmk/GnoArray.h"
#include "fmk/SimdDispatch.h"
#include "fmk/StrUtils.h"
#include "fmk/StringBuffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Each mask leaves eight free bits beside both of its channels, so one 32-bit multiplication by a
// factor up to 256 scales two channels: 255 * 256 = 65280 still fits in 16 bits.
constexpr std::uint32_t RB_MASK = 0x00FF00FFu;
constexpr std::uint32_t AG_MASK = 0xFF00FF00u;

inline std::uint32_t rbOf(std::uint32_t x) { return x & RB_MASK; }
inline std::uint32_t agOf(std::uint32_t x) { return (x >> 8) & RB_MASK; }
inline std::uint32_t alphaOf(std::uint32_t x) { return x >> 24; }

// Source over: per channel s + ((d * (256 - s.A)) >> 8).
inline std::uint32_t overPx(std::uint32_t s, std::uint32_t d) {
    // Subtracting from 256 rather than 255 makes alpha 0 keep the destination exactly, as (d *
    // 256) >> 8 = d. Half red 0x80800000 on blue 0xFF0000FF has inv = 128 and gives 0xFF80007F.
    std::uint32_t inv = 256u - alphaOf(s);
    std::uint32_t rb = ((s & RB_MASK) + ((rbOf(d) * inv) >> 8)) & RB_MASK;
    // The AG products already lie in the high byte of each half, which is where alpha and green
    // belong, so they are masked but not shifted back.
    std::uint32_t ag = ((s & AG_MASK) + agOf(d) * inv) & AG_MASK;
    return rb | ag;
}

// Faded source over with factor f in 1..255: per channel (s * f + d * inv) >> 8,
// inv = (65536 - s.A * f) >> 8.
inline std::uint32_t fadedPx(std::uint32_t sRB, std::uint32_t sAG, std::uint32_t dRB, std::uint32_t dAG,
                             std::uint32_t f, std::uint32_t inv) {
    // For premultiplied input the sum cannot spill into the next channel: s * f + d * inv stays
    // below 65536 because inv shrinks as s.A * f grows.
    std::uint32_t ag = (sAG * f + dAG * inv) & AG_MASK;
    std::uint32_t rb = ((sRB * f + dRB * inv) & AG_MASK) >> 8;
    return ag | rb;
}

inline std::uint32_t fadedPx(std::uint32_t s, std::uint32_t d, std::uint32_t f) {
    // With s.A = 128 and f = 128 this is (65536 - 16384) >> 8 = 192, so the destination keeps
    // three quarters of its weight.
    std::uint32_t inv = (65536u - alphaOf(s) * f) >> 8;
    return fadedPx(rbOf(s), agOf(s), rbOf(d), agOf(d), f, inv);
}

// Every channel (ch * k) >> 8, k in 0..256.
inline std::uint32_t scalePx(std::uint32_t s, std::uint32_t k) {
    // Only k = 256 leaves a channel unchanged; k = 255 turns 255 into (255 * 255) >> 8 = 254.
    return (((rbOf(s) * k) >> 8) & RB_MASK) | ((agOf(s) * k) & AG_MASK);
}

#if PARLOMAT_SIMD_DISPATCH
// The groups of eight pixels from the right end of a row, as in the four-pixel path below, for
// processors with AVX2; returns how many pixels are left at the row's start (fewer than eight).
SIMD_AVX2 std::int32_t overRowAvx2(const std::uint32_t* s, std::uint32_t* d, std::int32_t n) {
    const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF);
    const __m256i agMask = _mm256_set1_epi32(static_cast<int>(AG_MASK));
    const __m256i k255 = _mm256_set1_epi32(255);
    const __m256i k256 = _mm256_set1_epi32(256);
    const __m256i zero = _mm256_setzero_si256();
    std::int32_t i = n;
    for (; i >= 8; i -= 8) {
        // Source and destination are loaded for all eight pixels before anything is stored, so
        // this path is only right for rows where no stored pixel is read later as a source.
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i - 8));
        __m256i a = _mm256_srli_epi32(sv, 24);
        __m256i clear = _mm256_cmpeq_epi32(a, zero);
        std::uint32_t clearBits = static_cast<std::uint32_t>(_mm256_movemask_epi8(clear));
        if (clearBits == 0xFFFFFFFFu) continue; // eight fully transparent pixels
        __m256i* dp = reinterpret_cast<__m256i*>(d + i - 8);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, k255)) == -1) {
            _mm256_storeu_si256(dp, sv); // eight opaque pixels replace the destination
            continue;
        }
        __m256i dv = _mm256_loadu_si256(dp);
        __m256i inv = _mm256_sub_epi32(k256, a);
        // The factor is copied into both 16-bit halves of each pixel so that one 16-bit
        // multiplication scales both channels of a pair. The largest product, 255 * 256, fits, so
        // keeping the low 16 bits loses nothing.
        __m256i inv2 = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
        __m256i rbProd = _mm256_mullo_epi16(_mm256_and_si256(dv, rbMask), inv2);
        __m256i agProd = _mm256_mullo_epi16(_mm256_srli_epi16(dv, 8), inv2);
        __m256i rbSum = _mm256_add_epi32(_mm256_and_si256(sv, rbMask), _mm256_srli_epi32(rbProd, 8));
        __m256i rb = _mm256_and_si256(rbSum, rbMask);
        __m256i ag = _mm256_and_si256(_mm256_add_epi32(_mm256_and_si256(sv, agMask), agProd), agMask);
        __m256i o = _mm256_or_si256(rb, ag);
        // Pixels of alpha 0 take the old destination back. Their factor of 256 keeps it too, but
        // any colour bits left in such a source pixel would have been added.
        if (clearBits != 0) o = _mm256_blendv_epi8(o, dv, clear);
        _mm256_storeu_si256(dp, o);
    }
    return i;
}
#endif

// One row of the plain image blend: source over, pixels of alpha 0 left alone.
void overRow(const std::uint32_t* s, std::uint32_t* d, std::int32_t n) {
#if PARLOMAT_SIMD_DISPATCH
    // The vector path consumes the right end and the narrower loops carry on to its left. For n =
    // 21 it does pixels 5 to 20 and returns 5; the four-pixel loop then does 1 to 4 and the last
    // loop does pixel 0.
    if (simdHasAvx2()) n = overRowAvx2(s, d, n);
#endif
    std::int32_t i = n - 1;
#if defined(__SSE2__)
    // Four pixels at a time, exactly the pairwise form: a pair times a factor of at most 256 is a
    // 16-bit multiplication of each half, which is what _mm_mullo_epi16 does to both halves.
    const __m128i rbMask = _mm_set1_epi32(0x00FF00FF);
    const __m128i agMask = _mm_set1_epi32(static_cast<int>(AG_MASK));
    const __m128i k256 = _mm_set1_epi32(256);
    const __m128i zero = _mm_setzero_si128();
    for (; i >= 3; i -= 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 3));
        __m128i a = _mm_srli_epi32(sv, 24);
        __m128i clear = _mm_cmpeq_epi32(a, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue; // four fully transparent pixels
        __m128i* dp = reinterpret_cast<__m128i*>(d + i - 3);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(255))) == 0xFFFF) {
            _mm_storeu_si128(dp, sv); // four opaque pixels replace the destination
            continue;
        }
        __m128i dv = _mm_loadu_si128(dp);
        __m128i inv = _mm_sub_epi32(k256, a);
        __m128i inv2 = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
        __m128i rbProd = _mm_mullo_epi16(_mm_and_si128(dv, rbMask), inv2);
        __m128i agProd = _mm_mullo_epi16(_mm_srli_epi16(dv, 8), inv2); // AG(d): the high byte of each half
        __m128i rb = _mm_and_si128(_mm_add_epi32(_mm_and_si128(sv, rbMask), _mm_srli_epi32(rbProd, 8)), rbMask);
        __m128i ag = _mm_and_si128(_mm_add_epi32(_mm_and_si128(sv, agMask), agProd), agMask);
        __m128i o = _mm_or_si128(rb, ag);
        // SSE2 has no byte blend instruction, so the choice is made with masks: dv where the
        // source alpha is 0, o elsewhere.
        if (_mm_movemask_epi8(clear) != 0) o = _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, o));
        _mm_storeu_si128(dp, o);
    }
#endif
    // Takes whatever the wider loops left at the row's start, or the entire row when neither is
    // compiled in.
    for (; i >= 0; i--) {
        std::uint32_t c = s[i];
        std::uint32_t a = alphaOf(c);
        // Fully transparent source pixels are skipped, opaque ones replace the destination
        // (which is exactly what source over gives for them).
        if (a == 0) continue;
        d[i] = a == 255 ? c : overPx(c, d[i]);
    }
}

} // namespace

AppImage::AppImage() { dynamic_ctor(); }

AppImage::AppImage(std::int32_t pw, std::int32_t ph) {
    // The fields must be reset first, since allocate looks at pixels to decide whether an existing
    // array can be reused.
    dynamic_ctor();
    allocate(pw, ph);
}

AppImage::AppImage(std::int32_t pw, std::int32_t ph, std::uint32_t argb) {
    dynamic_ctor();
    allocate(pw, ph);
    set(argb);
}

AppImage::AppImage(AppImage* src) {
    dynamic_ctor();
    allocate(src->w, src->h);
    // allocate leaves pixels null when src is empty or memory runs out; the new image then stays 0
    // x 0.
    if (pixels != nullptr) set(src);
}

AppImage::~AppImage() { dynamic_dtor(); }

void AppImage::dynamic_ctor() {
    w = 0;
    h = 0;
    pixels = nullptr;
    opaque = false;
}

void AppImage::dynamic_dtor() {
    deleteArrFunc(pixels);
    pixels = nullptr;
}

Osp::Base::String* AppImage::toString() {
    StringBuffer sb;
    sb.append("AppImage ");
    StrUtils::appendHexInt(&sb, hashCode());
    sb.append(": w = ")->append(w)->append(", h = ")->append(h);
    return sb.toString();
}

void AppImage::allocate(std::int32_t pw, std::int32_t ph) {
    // The product is formed in 64 bits so that the limit test sees the true value: 70000 x 70000
    // is 4,900,000,000, which does not fit in 32 bits.
    std::int64_t n = static_cast<std::int64_t>(pw) * ph;
    if (pw >= 1 && ph >= 1 && n <= ARR_MAX_LEN) {
        // Only the length is compared, so a 20 x 10 image asked to become 10 x 20 keeps its 200
        // words as they are. A caller that wants a blank image after reuse has to fill it.
        if (pixels == nullptr || arrLen(pixels) != n) {
            deleteArrFunc(pixels);
            pixels = newArr<std::uint32_t>(static_cast<std::int32_t>(n));
        }
        if (pixels != nullptr) {
            w = pw;
            h = ph;
            return;
        }
    }
    // Bad sizes and failed allocations both end here, with the old pixels gone and the size 0 x 0,
    // so that w and h never describe an array that does not exist.
    deleteArrFunc(pixels);
    pixels = nullptr;
    w = 0;
    h = 0;
}

void AppImage::premult() {
    std::int32_t n = arrLen(pixels);
    for (std::int32_t i = 0; i < n; i++) {
        std::uint32_t p = pixels[i];
        // Adding 1 makes alpha 255 leave the channels unchanged and alpha 0 clear them without
        // special cases. Alpha 128 with channel 200 gives (200 * 129) >> 8 = 100.
        std::uint32_t a1 = alphaOf(p) + 1;
        std::uint32_t rb = ((rbOf(p) * a1) >> 8) & RB_MASK;
        std::uint32_t g = (((p & 0xFF00u) * a1) >> 8) & 0xFF00u;
        pixels[i] = (p & 0xFF000000u) | rb | g;
    }
}

void AppImage::unpremult() {
    std::int32_t n = arrLen(pixels);
    for (std::int32_t i = 0; i < n; i++) {
        std::uint32_t p = pixels[i];
        std::uint32_t a = alphaOf(p);
        // Alpha 0 would divide by zero, and at 255 the channels already have their full value.
        // Rounding down means premult is not undone exactly: 200 at alpha 128 became 100 and
        // returns as 25500 / 128 = 199.
        if (a == 0 || a == 255) continue;
        // A channel above its alpha is not valid premultiplied data; it saturates at 255 rather
        // than spilling into the neighbouring channel.
        std::uint32_t r = std::min(255u, 255u * ((p >> 16) & 0xFF) / a);
        std::uint32_t g = std::min(255u, 255u * ((p >> 8) & 0xFF) / a);
        std::uint32_t b = std::min(255u, 255u * (p & 0xFF) / a);
        pixels[i] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
    }
}

std::uint32_t AppImage::get(std::int32_t x, std::int32_t y) { return pixels[x + y * w]; }

void AppImage::set(std::uint32_t argb, std::int32_t x, std::int32_t y) { pixels[x + y * w] = argb; }

void AppImage::blend(std::uint32_t argb, std::int32_t x, std::int32_t y) {
    std::uint32_t* p = pixels + x + y * w;
    *p = overPx(argb, *p);
}

void AppImage::set(std::uint32_t argb) {
    std::int32_t n = arrLen(pixels);
    std::fill(pixels, pixels + n, argb);
}

void AppImage::set(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t pw, std::int32_t ph) {
    // std::fill needs a range that does not run backwards, which a negative width would give. A
    // height of 0 or less needs no test, as the loop never starts.
    if (pw <= 0) return;
    for (std::int32_t j = 0; j < ph; j++) {
        std::uint32_t* row = pixels + x + (y + j) * w;
        std::fill(row, row + pw, argb);
    }
}

void AppImage::set(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t pw, std::int32_t ph, std::int32_t dx,
                   std::int32_t dy) {
    // A negative width would turn into a huge byte count once converted to size_t for memmove.
    if (pw <= 0) return;
    for (std::int32_t j = 0; j < ph; j++) {
        std::uint32_t* d = pixels + dx + (dy + j) * w;
        const std::uint32_t* s = src->pixels + sx + (sy + j) * src->w;
        // In this case the order shows in the result. Copying three pixels of the row a b c d from
        // x = 1 to x = 0 writes d at 2, then at 1, then at 0, leaving d d d d, where memmove would
        // give b c d d.
        if (d < s && s < d + pw) {
            // A row copied onto an overlapping part of itself further left: pixel by pixel from
            // the right end, as every image loop runs, so the result is that of the loop order
            // (the same as blending the block when all its pixels are opaque).
            for (std::int32_t i = pw - 1; i >= 0; i--) d[i] = s[i];
        } else {
            // Further right or apart, a block copy gives exactly what the right-to-left loop gives.
            std::memmove(d, s, static_cast<std::size_t>(pw) * sizeof(std::uint32_t));
        }
    }
}

void AppImage::set(AppImage* src, std::int32_t x, std::int32_t y) { set(src, 0, 0, src->w, src->h, x, y); }

// The words are copied without regard to rows, so the picture keeps its shape only when both
// images have the same width.
void AppImage::set(AppImage* src) {
    // Never more than this image holds, whatever the caller passed.
    std::int32_t n = std::min(arrLen(src->pixels), arrLen(pixels));
    if (n > 0) std::memmove(pixels, src->pixels, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
}

void AppImage::blend(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t pw, std::int32_t ph) {
    std::uint32_t a = alphaOf(argb);
    if (a == 0) return;
    if (a == 255) {
        set(argb, x, y, pw, ph);
        return;
    }
    // The colour's share is the same for every pixel; only the destination's varies.
    std::uint32_t inv = 256u - a;
    // The source's pairs stay unshifted, AG included, because they are added to results already in
    // their final position. The loop below is overPx with this half worked out beforehand.
    std::uint32_t sRB = argb & RB_MASK;
    std::uint32_t sAG = argb & AG_MASK;
    for (std::int32_t j = 0; j < ph; j++) {
        std::uint32_t* row = pixels + x + (y + j) * w;
        for (std::int32_t i = pw - 1; i >= 0; i--) {
            std::uint32_t d = row[i];
            row[i] = ((sRB + ((rbOf(d) * inv) >> 8)) & RB_MASK) | ((sAG + agOf(d) * inv) & AG_MASK);
        }
    }
}

void AppImage::blend(std::uint32_t argb, std::int32_t x, std::int32_t y, std::int32_t pw, std::int32_t ph,
                     PixProps* props) {
    // Adjusting the colour once up front lets the plain rectangle choose its path from the result:
    // opaque argb with opacity 128 has alpha (255 * 128) >> 8 = 127 and is blended rather than
    // filled.
    blend(applyProps(argb, props), x, y, pw, ph);
}

void AppImage::blend(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t pw, std::int32_t ph, std::int32_t dx,
                     std::int32_t dy) {
    // The flag is taken at its word and no pixel's alpha is read, so it may be set only on an
    // image without transparency.
    if (src->opaque) {
        set(src, sx, sy, pw, ph, dx, dy);
        return;
    }
    for (std::int32_t j = 0; j < ph; j++) {
        const std::uint32_t* s = src->pixels + sx + (sy + j) * src->w;
        std::uint32_t* d = pixels + dx + (dy + j) * w;
        // Tests whether the two row ranges share a pixel: at a width of 10, a shift of 3 does and
        // a shift of 10 does not. Such rows cannot use overRow, whose groups read several pixels
        // before writing any.
        if (src == this && s < d + pw && d < s + pw) {
            // A block blended onto an overlapping part of its own image: strictly pixel by
            // pixel from the right end, as the loop order prescribes.
            for (std::int32_t i = pw - 1; i >= 0; i--) {
                std::uint32_t c = s[i];
                std::uint32_t a = alphaOf(c);
                if (a == 0) continue;
                d[i] = a == 255 ? c : overPx(c, d[i]);
            }
        } else {
            overRow(s, d, pw);
        }
    }
}

void AppImage::blend(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t pw, std::int32_t ph, std::int32_t dx,
                     std::int32_t dy, std::int32_t alpha) {
    if (alpha <= 0) return;
    // 255 still counts as a fade: an opaque pixel then gets inv = (65536 - 65025) >> 8 = 1, so a
    // trace of the destination remains. From 256 on, the plain blend gives the source exactly.
    if (alpha > 255) {
        blend(src, sx, sy, pw, ph, dx, dy);
        return;
    }
    std::uint32_t f = static_cast<std::uint32_t>(alpha);
    for (std::int32_t j = 0; j < ph; j++) {
        const std::uint32_t* s = src->pixels + sx + (sy + j) * src->w;
        std::uint32_t* d = pixels + dx + (dy + j) * w;
        for (std::int32_t i = pw - 1; i >= 0; i--) {
            std::uint32_t c = s[i];
            // Skipping avoids needless work and also keeps colour bits in a pixel of alpha 0 from
            // being added to the destination.
            if (alphaOf(c) == 0) continue;
            d[i] = fadedPx(c, d[i], f);
        }
    }
}

void AppImage::blend(AppImage* src, std::int32_t sx, std::int32_t sy, std::int32_t pw, std::int32_t ph, std::int32_t dx,
                     std::int32_t dy, PixProps* props) {
    if (props == nullptr || props->isDefault()) {
        blend(src, sx, sy, pw, ph, dx, dy);
        return;
    }
    // With lightness and saturation neutral, only opacity is left, and the faded overload handles
    // its whole range, including 0 and values above 255.
    if (props->lightness == 256 && props->saturation == 256) {
        blend(src, sx, sy, pw, ph, dx, dy, props->opacity);
        return;
    }
    for (std::int32_t j = 0; j < ph; j++) {
        const std::uint32_t* s = src->pixels + sx + (sy + j) * src->w;
        std::uint32_t* d = pixels + dx + (dy + j) * w;
        for (std::int32_t i = pw - 1; i >= 0; i--) {
            // Lightness and saturation depend on each pixel's own colour, so they cannot be folded
            // into one factor for the block. The alpha test comes afterwards because opacity may
            // have reduced it to 0.
            std::uint32_t c = applyProps(s[i], props);
            if (alphaOf(c) == 0) continue;
            d[i] = overPx(c, d[i]);
        }
    }
}

void AppImage::blend(std::uint32_t argb, AppImage* mask, std::int32_t mx, std::int32_t my, std::int32_t pw,
                     std::int32_t ph, std::int32_t dx, std::int32_t dy, PixProps* props) {
    std::uint32_t col = applyProps(argb, props);
    // Source over with an all-zero colour gives back the destination, so the loops would change
    // nothing.
    if (col == 0) return;
    for (std::int32_t j = 0; j < ph; j++) {
        const std::uint32_t* m = mask->pixels + mx + (my + j) * mask->w;
        std::uint32_t* d = pixels + dx + (dy + j) * w;
        for (std::int32_t i = pw - 1; i >= 0; i--) {
            // Only the mask's alpha counts; its colour channels are ignored.
            std::uint32_t k = alphaOf(m[i]);
            if (k == 0) continue;
            // Alpha is scaled along with the colour, which keeps the result premultiplied. Opaque
            // red under mask alpha 255 becomes 254 in both channels, and over opaque black that
            // gives red 254 and alpha 254 + ((255 * 2) >> 8) = 255.
            d[i] = overPx(scalePx(col, k), d[i]);
        }
    }
}

std::uint32_t AppImage::argbLerp(std::uint32_t c0, std::uint32_t c1, std::int32_t t) {
    std::uint32_t t1 = static_cast<std::uint32_t>(t);
    // The two weights add up to 256, so a weighted sum is at most 255 * 256 and stays within its
    // 16 bits. Going from 0 to 200 with t = 64 gives 12800 >> 8 = 50.
    std::uint32_t t0 = 256u - t1;
    std::uint32_t rb = ((rbOf(c0) * t0 + rbOf(c1) * t1) >> 8) & RB_MASK;
    std::uint32_t ag = (agOf(c0) * t0 + agOf(c1) * t1) & AG_MASK;
    return rb | ag;
}

std::uint32_t AppImage::scaleOpacity(std::uint32_t s, std::int32_t o) {
    if (o > 255) return s;
    return scalePx(s, static_cast<std::uint32_t>(o));
}

std::uint32_t AppImage::scaleLightness(std::uint32_t s, std::int32_t l) {
    std::uint32_t black = s & 0xFF000000u;
    // The multiplication copies alpha into all four bytes, 0x80 becoming 0x80808080, which is
    // white at that alpha in premultiplied form. Black keeps alpha and clears the rest, so alpha
    // is the same at both ends.
    std::uint32_t white = alphaOf(s) * 0x01010101u;
    if (l <= 0) return black;
    if (l < 256) return argbLerp(black, s, l);
    if (l == 256) return s;
    // The upper half of the scale is shifted down to argbLerp's range: l = 384 gives t = 128,
    // halfway to white. Values beyond either end saturate instead of reaching argbLerp.
    if (l < 512) return argbLerp(s, white, l - 256);
    return white;
}

std::uint32_t AppImage::scaleSaturation(std::uint32_t s, std::int32_t sat) {
    // The weights add up to 256, so the grey never exceeds the largest channel and stays valid for
    // the pixel's alpha. A red of 255 alone gives 14025 >> 8 = 54.
    std::uint32_t g = (55u * ((s >> 16) & 0xFF) + 183u * ((s >> 8) & 0xFF) + 18u * (s & 0xFF)) >> 8;
    std::uint32_t grey = (s & 0xFF000000u) | g << 16 | g << 8 | g;
    return argbLerp(grey, s, sat);
}

std::uint32_t AppImage::applyProps(std::uint32_t s, PixProps* p) {
    if (p == nullptr) return s;
    // Runs from the inside out: lightness, then saturation, then opacity. With all three at 256
    // each step returns its input, so neutral properties leave s unchanged.
    return scaleOpacity(scaleSaturation(scaleLightness(s, p->lightness), p->saturation), p->opacity);
}

void AppImage::blend(std::uint32_t* px, std::int32_t i, std::uint32_t s, std::uint32_t d) { px[i] = overPx(s, d); }

// The destination colour comes in as d and px[i] is only written, so the background may come from
// somewhere other than px.
void AppImage::blend(std::uint32_t* px, std::int32_t i, std::uint32_t s, std::uint32_t d, std::int32_t f) {
    std::uint32_t uf = static_cast<std::uint32_t>(f);
    std::uint32_t inv = (65536u - alphaOf(s) * uf) >> 8;
    blend(px, i, rbOf(s), agOf(s), rbOf(d), agOf(d), f, inv);
}

void AppImage::blend(std::uint32_t* px, std::int32_t i, std::uint32_t sRB, std::uint32_t sAG, std::uint32_t dRB,
                     std::uint32_t dAG, std::int32_t f, std::uint32_t inv) {
    // inv must have been computed from the same source alpha and f, as in the overload above; a
    // larger value could let a channel overflow into its neighbour.
    px[i] = fadedPx(sRB, sAG, dRB, dAG, static_cast<std::uint32_t>(f), inv);
}

std::uint32_t AppImage::over(std::uint32_t s, std::uint32_t d) { return overPx(s, d); }
