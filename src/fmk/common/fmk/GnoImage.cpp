#include "fmk/GnoImage.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fmk/GnoArray.h"
#include "fmk/ImageGraphics.h"
#include "fmk/InputStream.h"

namespace {

const unsigned char SIGNATURE[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

inline std::uint32_t be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

inline bool isType(const unsigned char* p, const char* name) { return std::memcmp(p, name, 4) == 0; }

// What the chunk walk found. Pointers point into the input.
struct Chunks {
    const unsigned char* ihdr = nullptr;
    const unsigned char* plte = nullptr;
    std::uint32_t plteLen = 0;
    const unsigned char* trns = nullptr;
    std::uint32_t trnsLen = 0;
    std::size_t idatLen = 0;
    std::int32_t idatCount = 0;
    const unsigned char* firstIdat = nullptr;
};

// Walks the chunks from offset 8. With idat null it only measures the image data; otherwise it
// appends every IDAT body to idat (which holds the measured length).
void walkChunks(const unsigned char* data, std::int32_t length, Chunks* c, unsigned char* idat) {
    std::int64_t off = 8;
    while (off + 8 <= length) {
        std::uint32_t len = be32(data + off);
        const unsigned char* type = data + off + 4;
        if (static_cast<std::int64_t>(len) > length - off - 8) break; // data runs past the end
        const unsigned char* body = data + off + 8;
        if (isType(type, "IHDR")) {
            if (len == 13) c->ihdr = body;
        } else if (isType(type, "PLTE")) {
            if (len % 3 == 0) {
                c->plte = body;
                c->plteLen = len;
            }
        } else if (isType(type, "IDAT")) {
            if (idat != nullptr && len > 0) std::memcpy(idat + c->idatLen, body, len);
            if (c->idatCount == 0) c->firstIdat = body;
            c->idatLen += len;
            c->idatCount++;
        } else if (isType(type, "tRNS")) {
            c->trns = body;
            c->trnsLen = len;
        } else if (isType(type, "IEND")) {
            break;
        }
        off += 12 + static_cast<std::int64_t>(len);
    }
}

// Work memory of the decoder (the inflated rows, the joined image data), kept from one decode to
// the next: fresh memory of a few hundred kilobytes costs page faults on every image. Blocks
// above KEEP_LIMIT are released after use, so a huge image does not stay resident.
class Scratch {
public:
    static constexpr std::size_t KEEP_LIMIT = 4u << 20;
    ~Scratch() { std::free(block_); }
    // A block of at least n bytes (contents undefined), or null when memory runs out.
    unsigned char* get(std::size_t n) {
        if (n > size_) {
            std::free(block_);
            block_ = static_cast<unsigned char*>(std::malloc(n));
            size_ = block_ != nullptr ? n : 0;
        }
        return block_;
    }
    void release() {
        if (size_ > KEEP_LIMIT) {
            std::free(block_);
            block_ = nullptr;
            size_ = 0;
        }
    }

private:
    unsigned char* block_ = nullptr;
    std::size_t size_ = 0;
};

thread_local Scratch rawScratch;
thread_local Scratch joinScratch;

// Samples per pixel of a colour type whose depth is decodable; 0 otherwise.
std::int32_t samplesFor(std::int32_t colourType, std::int32_t depth) {
    switch (colourType) {
    case 0: return (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) ? 1 : 0;
    case 2: return (depth == 8 || depth == 16) ? 3 : 0;
    case 3: return (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? 1 : 0;
    case 4: return (depth == 8 || depth == 16) ? 2 : 0;
    case 6: return (depth == 8 || depth == 16) ? 4 : 0;
    default: return 0;
    }
}

inline std::uint16_t rgb565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// Paeth predictor without branches: p - a = b - c, p - b = a - c, p - c = a + b - 2c.
inline std::int32_t paeth(std::int32_t a, std::int32_t b, std::int32_t c) {
    std::int32_t pa = std::abs(b - c);
    std::int32_t pb = std::abs(a - c);
    std::int32_t pc = std::abs(a + b - 2 * c);
    std::int32_t bc = pb <= pc ? b : c;
    return (pa <= pb && pa <= pc) ? a : bc;
}

// Undoes the filter of one row of n bytes in place; prev is the row above (already
// unfiltered) or null for the first row. The BPP bytes to the left (a) and above-left (c) are
// carried in registers from one pixel to the next, so the loops do not wait for their own stores.
template <std::size_t BPP>
void unfilterRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
    if (n < BPP) {
        // A row shorter than one pixel (cannot happen for valid sizes): byte by byte.
        for (std::size_t i = 0; i < n; i++) {
            std::int32_t b = prev ? prev[i] : 0;
            if (filter == 2 || filter == 4) row[i] = static_cast<std::uint8_t>(row[i] + b);
            if (filter == 3) row[i] = static_cast<std::uint8_t>(row[i] + (b >> 1));
        }
        return;
    }
    std::uint32_t a[BPP];
    std::uint32_t c[BPP];
    switch (filter) {
    case 1:
        for (std::size_t k = 0; k < BPP; k++) a[k] = row[k];
        for (std::size_t i = BPP; i + BPP <= n; i += BPP) {
            for (std::size_t k = 0; k < BPP; k++) {
                a[k] = (row[i + k] + a[k]) & 0xFF;
                row[i + k] = static_cast<std::uint8_t>(a[k]);
            }
        }
        break;
    case 2:
        if (prev == nullptr) break;
        for (std::size_t i = 0; i < n; i++) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
        return;
    case 3:
        for (std::size_t k = 0; k < BPP; k++) {
            a[k] = (row[k] + ((prev ? prev[k] : 0u) >> 1)) & 0xFF;
            row[k] = static_cast<std::uint8_t>(a[k]);
        }
        if (prev == nullptr) {
            for (std::size_t i = BPP; i + BPP <= n; i += BPP) {
                for (std::size_t k = 0; k < BPP; k++) {
                    a[k] = (row[i + k] + (a[k] >> 1)) & 0xFF;
                    row[i + k] = static_cast<std::uint8_t>(a[k]);
                }
            }
            break;
        }
        for (std::size_t i = BPP; i + BPP <= n; i += BPP) {
            for (std::size_t k = 0; k < BPP; k++) {
                a[k] = (row[i + k] + ((a[k] + prev[i + k]) >> 1)) & 0xFF;
                row[i + k] = static_cast<std::uint8_t>(a[k]);
            }
        }
        break;
    case 4:
        if (prev == nullptr) { // b = c = 0: the predictor is always a, as for Sub
            unfilterRow<BPP>(1, row, prev, n);
            return;
        }
        for (std::size_t k = 0; k < BPP; k++) {
            a[k] = (row[k] + prev[k]) & 0xFF;
            row[k] = static_cast<std::uint8_t>(a[k]);
            c[k] = prev[k];
        }
        for (std::size_t i = BPP; i + BPP <= n; i += BPP) {
            for (std::size_t k = 0; k < BPP; k++) {
                std::uint32_t b = prev[i + k];
                a[k] = (row[i + k] +
                        static_cast<std::uint32_t>(paeth(static_cast<std::int32_t>(a[k]), static_cast<std::int32_t>(b),
                                                         static_cast<std::int32_t>(c[k])))) &
                       0xFF;
                row[i + k] = static_cast<std::uint8_t>(a[k]);
                c[k] = b;
            }
        }
        break;
    default: // 0 (None) and unknown filter values leave the row as it is
        return;
    }
    // Row lengths are whole pixels for depths of 8 bits and more; sub-byte rows have BPP = 1.
}

#if defined(__SSE2__)
// Pixels go between memory and the low lanes of a register. Three-byte pixels are assembled
// byte by byte: a three-byte copy through memory would stall on the store-to-load forwarding.
template <std::size_t BPP> inline __m128i loadPx(const std::uint8_t* p) {
    std::uint32_t v;
    if constexpr (BPP == 4) {
        std::memcpy(&v, p, 4);
    } else {
        v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16;
    }
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <std::size_t BPP> inline void storePx(std::uint8_t* p, __m128i v) {
    std::uint32_t w = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
    if constexpr (BPP == 4) {
        std::memcpy(p, &w, 4);
    } else {
        p[0] = static_cast<std::uint8_t>(w);
        p[1] = static_cast<std::uint8_t>(w >> 8);
        p[2] = static_cast<std::uint8_t>(w >> 16);
    }
}

// Runs step (the predictor and the addition for one pixel, which updates the carried left pixel)
// along a row. Four pixels share one 16-byte load of the row and of the row above and one store
// of their results; the stores never overlap a later load, so nothing waits on store forwarding.
template <std::size_t BPP, class Step>
void sseRow(std::uint8_t* row, const std::uint8_t* prev, std::size_t n, Step step) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_cvtsi32_si128(BPP == 4 ? -1 : 0x00FFFFFF);
    std::size_t i = 0;
    for (; i + 16 <= n; i += 4 * BPP) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i b = prev != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i)) : zero;
        __m128i p0 = _mm_and_si128(step(x, b), low);
        __m128i p1 = _mm_and_si128(step(_mm_srli_si128(x, BPP), _mm_srli_si128(b, BPP)), low);
        __m128i p2 = _mm_and_si128(step(_mm_srli_si128(x, 2 * BPP), _mm_srli_si128(b, 2 * BPP)), low);
        __m128i p3 = _mm_and_si128(step(_mm_srli_si128(x, 3 * BPP), _mm_srli_si128(b, 3 * BPP)), low);
        __m128i out = _mm_or_si128(_mm_or_si128(p0, _mm_slli_si128(p1, BPP)),
                                   _mm_or_si128(_mm_slli_si128(p2, 2 * BPP), _mm_slli_si128(p3, 3 * BPP)));
        if constexpr (BPP == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), out);
            std::uint32_t tail = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
            std::memcpy(row + i + 8, &tail, 4);
        }
    }
    for (; i + BPP <= n; i += BPP) {
        storePx<BPP>(row + i, step(loadPx<BPP>(row + i), prev != nullptr ? loadPx<BPP>(prev + i) : zero));
    }
}

// Sub, Average and Paeth for pixels of 3 or 4 bytes: the predictor is computed for all channels
// of a pixel at once (the result of each pixel is the left neighbour of the next, so pixels are
// still done one after another).
template <std::size_t BPP>
void unfilterRowSse(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero;
    switch (filter) {
    case 1: sseRow<BPP>(row, prev, n, [&](__m128i x, __m128i) { return a = _mm_add_epi8(x, a); }); return;
    case 3: {
        // floor((a + b) / 2) per byte: the rounding-up average minus the bit that rounded.
        const __m128i one = _mm_set1_epi8(1);
        sseRow<BPP>(row, prev, n, [&](__m128i x, __m128i b) {
            __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
            return a = _mm_add_epi8(x, avg);
        });
        return;
    }
    case 4: {
        // In 16-bit lanes: pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|; the predictor is a
        // unless pa > pb or pa > pc, then b unless pb > pc, then c.
        const __m128i low = _mm_set1_epi16(0xFF);
        __m128i c = zero;
        sseRow<BPP>(row, prev, n, [&](__m128i x8, __m128i b8) {
            __m128i b = _mm_unpacklo_epi8(b8, zero);
            __m128i x = _mm_unpacklo_epi8(x8, zero);
            __m128i dbc = _mm_sub_epi16(b, c), dac = _mm_sub_epi16(a, c);
            __m128i pa = _mm_max_epi16(dbc, _mm_sub_epi16(zero, dbc));
            __m128i pb = _mm_max_epi16(dac, _mm_sub_epi16(zero, dac));
            __m128i s = _mm_add_epi16(dbc, dac);
            __m128i pc = _mm_max_epi16(s, _mm_sub_epi16(zero, s));
            __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
            __m128i useC = _mm_cmpgt_epi16(pb, pc);
            __m128i bc = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
            __m128i pred = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
            a = _mm_and_si128(_mm_add_epi16(x, pred), low);
            c = b;
            return _mm_packus_epi16(a, a);
        });
        return;
    }
    default: unfilterRow<BPP>(filter, row, prev, n); return;
    }
}
#endif

#if defined(__SSE2__)
// Four RGB pixels (12 of the 16 bytes loaded) spread to one pixel per 32-bit lane, R in the low
// byte; then converted as the frame copy does: one multiply-add places red ((R & 0xF8) x 8192)
// and blue ((B & 0xF8) x 4) around green (G & 0xFC in bits 10-15), the 565 word in bits 5-20 is
// sign-extended from the top half, and the signed pack passes it unchanged.
inline __m128i rgb4(const std::uint8_t* s) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    __m128i p01 = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
    __m128i p23 = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
    __m128i px = _mm_unpacklo_epi64(p01, p23);
    __m128i rb = _mm_madd_epi16(_mm_and_si128(px, _mm_set1_epi32(0x00F800F8)), _mm_set1_epi32(0x00042000));
    __m128i x = _mm_or_si128(rb, _mm_and_si128(px, _mm_set1_epi32(0x0000FC00)));
    return _mm_srai_epi32(_mm_slli_epi32(x, 11), 16);
}

// Converts the leading pixels of an RGB row of w pixels, eight at a time as long as the 16-byte
// loads stay inside the row; returns how many were done.
std::uint32_t rgbRowSse(const std::uint8_t* s, std::uint16_t* d, std::uint32_t w) {
    std::uint32_t x = 0;
    for (; x + 10 <= w; x += 8, s += 24) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packs_epi32(rgb4(s), rgb4(s + 12)));
    }
    return x;
}
#endif

void unfilterRow(std::size_t bpp, std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prev, std::size_t n) {
    switch (bpp) {
    case 1: unfilterRow<1>(filter, row, prev, n); break;
    case 2: unfilterRow<2>(filter, row, prev, n); break;
#if defined(__SSE2__)
    // Sub, Average and Paeth of whole rows of 3- and 4-byte pixels (the first row has no row
    // above: the portable form handles it).
    case 3:
        if (prev != nullptr || filter == 1)
            unfilterRowSse<3>(filter, row, prev, n);
        else
            unfilterRow<3>(filter, row, prev, n);
        break;
    case 4:
        if (prev != nullptr || filter == 1)
            unfilterRowSse<4>(filter, row, prev, n);
        else
            unfilterRow<4>(filter, row, prev, n);
        break;
#else
    case 3: unfilterRow<3>(filter, row, prev, n); break;
    case 4: unfilterRow<4>(filter, row, prev, n); break;
#endif
    case 6: unfilterRow<6>(filter, row, prev, n); break;
    default: unfilterRow<8>(filter, row, prev, n); break;
    }
}

// ---- The decoder's stages, in the order png2native runs them. A stage that can fail returns
// null on success, else a sentence saying why the data cannot be decoded. ----

using Failure = const char*;

// The header record and the row layout that follows from it.
struct Layout {
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::int32_t depth = 0;
    std::int32_t colourType = 0;
    std::size_t rowBytes = 0; // bytes of one row after its filter byte
    std::size_t stride = 0;   // 1 + rowBytes: from one row to the next
    std::size_t total = 0;    // stride x h: the inflated size
    std::size_t bpp = 0;      // the byte distance of the row filters
};

// Colour and alpha of each palette index; indices past the palette are opaque black.
struct PaletteTable {
    std::uint16_t colour[256];
    std::uint8_t alpha[256];
    bool transparent = false; // some entry has an alpha below 255
};

// The chunk walk: the signature, then the chunks the decoder needs.
Failure readChunks(const unsigned char* data, std::int32_t length, Chunks* chunks) {
    if (data == nullptr || length < 9) return "The data is too short to be a PNG file.";
    if (std::memcmp(data, SIGNATURE, 8) != 0) return "The data does not start with the PNG signature.";
    walkChunks(data, length, chunks, nullptr);
    if (chunks->ihdr == nullptr) return "No IHDR chunk of 13 bytes comes before the data ends.";
    if (chunks->idatCount == 0) return "No IDAT chunk comes before the data ends.";
    return nullptr;
}

// The row layout from the header, refusing what cannot be decoded. The pixel bound (the array
// limit) also keeps every size computed here from overflowing.
Failure layRows(const Chunks& chunks, Layout* L) {
    L->w = be32(chunks.ihdr);
    L->h = be32(chunks.ihdr + 4);
    L->depth = chunks.ihdr[8];
    L->colourType = chunks.ihdr[9];
    const std::int32_t samples = samplesFor(L->colourType, L->depth);
    if (samples == 0) return "The colour type and bit depth are not a pair that can be decoded.";
    if (chunks.ihdr[12] != 0) return "Interlaced images are not decoded.";
    if (L->colourType == 3 && chunks.plte == nullptr) {
        return "The indexed image has no PLTE chunk of whole entries.";
    }
    if (L->w == 0 || L->h == 0) return "The image is zero pixels wide or high.";
    if (static_cast<std::uint64_t>(L->w) * L->h > static_cast<std::uint64_t>(ARR_MAX_LEN)) {
        return "The image has more pixels than an array holds (16,777,215).";
    }
    L->rowBytes = (static_cast<std::size_t>(L->w) * samples * L->depth + 7) / 8;
    L->stride = 1 + L->rowBytes;
    L->total = L->stride * L->h;
    L->bpp = static_cast<std::size_t>(L->depth >= 8 ? L->depth / 8 : 1) * samples;
    return nullptr;
}

// Inflates the image data of every IDAT chunk, in file order, in one call (a single chunk, the
// usual case, where it lies; several first joined) into the work buffer of rawScratch. The
// result code is not needed: rows past the end of short or damaged data decode from zero bytes.
Failure inflateRows(const unsigned char* data, std::int32_t length, const Chunks& chunks, const Layout& L,
                    unsigned char** rows) {
    const bool single = chunks.idatCount == 1;
    unsigned char* compressed = nullptr;
    if (!single) {
        compressed = joinScratch.get(chunks.idatLen > 0 ? chunks.idatLen : 1);
        if (compressed == nullptr) return "Memory ran out for the joined image data.";
        Chunks copy;
        walkChunks(data, length, &copy, compressed);
    }
    unsigned char* raw = rawScratch.get(L.total);
    if (raw == nullptr) {
        joinScratch.release();
        return "Memory ran out for the inflated rows.";
    }
    uLongf inflated = static_cast<uLongf>(L.total);
    uncompress(raw, &inflated, single ? chunks.firstIdat : compressed, static_cast<uLong>(chunks.idatLen));
    if (inflated > L.total) inflated = L.total;
    if (inflated < L.total) std::memset(raw + inflated, 0, L.total - inflated);
    joinScratch.release();
    *rows = raw;
    return nullptr;
}

// The palette table of an indexed image: RGB565 colours, alpha from tRNS where it has a byte.
void makePaletteTable(const Chunks& chunks, PaletteTable* t) {
    const std::uint32_t entries = chunks.plteLen / 3;
    for (std::uint32_t i = 0; i < 256; i++) {
        if (i < entries) {
            const unsigned char* e = chunks.plte + 3 * i;
            t->colour[i] = rgb565(e[0], e[1], e[2]);
            t->alpha[i] = i < chunks.trnsLen ? chunks.trns[i] : 255;
            if (t->alpha[i] < 255) t->transparent = true;
        } else {
            t->colour[i] = 0;
            t->alpha[i] = 255;
        }
    }
}

// Undoes the row filters in place, from the top row down.
void unfilterRows(unsigned char* raw, const Layout& L) {
    for (std::uint32_t y = 0; y < L.h; y++) {
        std::uint8_t* line = raw + y * L.stride;
        unfilterRow(L.bpp, line[0], line + 1, y == 0 ? nullptr : line + 1 - L.stride, L.rowBytes);
    }
}

// One unfiltered row s (after its filter byte) to w RGB565 words at dp and, where the image has
// an alpha plane, w alpha values at da.
void pixelRow(const std::uint8_t* s, std::uint16_t* dp, std::uint8_t* da, const Layout& L, const PaletteTable& pal) {
    const std::uint32_t w = L.w;
    const std::size_t sampleBytes = L.depth == 16 ? 2 : 1; // 16-bit samples: the high byte counts
    switch (L.colourType) {
    case 2:
        if (L.depth == 8) {
            std::uint32_t x = 0;
#if defined(__SSE2__)
            x = rgbRowSse(s, dp, w);
            s += 3 * x;
#endif
            if constexpr (std::endian::native == std::endian::little) {
                // One 4-byte load per pixel (its fourth byte belongs to the next pixel or
                // the next row's filter byte; the row's last pixel is done bytewise).
                for (; x + 1 < w; x++, s += 3) {
                    std::uint32_t v;
                    std::memcpy(&v, s, 4);
                    dp[x] = static_cast<std::uint16_t>(((v & 0xF8u) << 8) | ((v >> 5) & 0x7E0u) | ((v >> 19) & 0x1Fu));
                }
            }
            for (; x < w; x++, s += 3) dp[x] = rgb565(s[0], s[1], s[2]);
        } else {
            for (std::uint32_t x = 0; x < w; x++, s += 6) dp[x] = rgb565(s[0], s[2], s[4]);
        }
        break;
    case 6:
        if (L.depth == 8) {
            for (std::uint32_t x = 0; x < w; x++, s += 4) {
                dp[x] = rgb565(s[0], s[1], s[2]);
                da[x] = s[3];
            }
        } else {
            for (std::uint32_t x = 0; x < w; x++, s += 8) {
                dp[x] = rgb565(s[0], s[2], s[4]);
                da[x] = s[6];
            }
        }
        break;
    case 4:
        for (std::uint32_t x = 0; x < w; x++, s += 2 * sampleBytes) {
            dp[x] = rgb565(s[0], s[0], s[0]);
            da[x] = s[sampleBytes];
        }
        break;
    case 0:
        if (L.depth >= 8) {
            for (std::uint32_t x = 0; x < w; x++, s += sampleBytes) dp[x] = rgb565(s[0], s[0], s[0]);
        } else {
            const std::uint32_t mask = (1u << L.depth) - 1;
            const std::uint32_t scale = 255 / mask; // 1 bit: 255, 2 bits: 85, 4 bits: 17
            for (std::uint32_t x = 0; x < w; x++) {
                std::uint32_t bit = x * L.depth;
                std::uint32_t g = ((s[bit >> 3] >> (8 - L.depth - (bit & 7))) & mask) * scale;
                dp[x] = rgb565(g, g, g);
            }
        }
        break;
    case 3: {
        const std::uint32_t mask = (1u << L.depth) - 1;
        for (std::uint32_t x = 0; x < w; x++) {
            std::uint32_t bit = x * L.depth;
            std::uint32_t idx = (s[bit >> 3] >> (8 - L.depth - (bit & 7))) & mask;
            dp[x] = pal.colour[idx];
            if (da != nullptr) da[x] = pal.alpha[idx];
        }
        break;
    }
    default: break;
    }
}

// The pixels: a new array of RGB565 words and, for colour types with alpha and for a palette
// with transparent entries, a new alpha plane (else null).
Failure makePixels(const unsigned char* raw, const Layout& L, const PaletteTable& pal, std::uint16_t** pixels,
                   std::uint8_t** alpha) {
    const std::int32_t n = static_cast<std::int32_t>(L.w * L.h);
    std::uint16_t* px = newArr<std::uint16_t>(n);
    if (px == nullptr) return "Memory ran out for the pixels.";
    std::uint8_t* al = nullptr;
    if (L.colourType == 4 || L.colourType == 6 || (L.colourType == 3 && pal.transparent)) {
        al = newArr<std::uint8_t>(n);
        if (al == nullptr) {
            deleteArrFunc(px);
            return "Memory ran out for the alpha plane.";
        }
    }
    for (std::uint32_t y = 0; y < L.h; y++) {
        const std::size_t first = static_cast<std::size_t>(y) * L.w;
        pixelRow(raw + y * L.stride + 1, px + first, al != nullptr ? al + first : nullptr, L, pal);
    }
    *pixels = px;
    *alpha = al;
    return nullptr;
}

} // namespace

GnoImage::GnoImage() { dynamic_ctor(); }
GnoImage::~GnoImage() { dynamic_dtor(); }

void GnoImage::dynamic_ctor() {
    width = 0;
    height = 0;
    pixels = nullptr;
    alpha = nullptr;
    globalAlpha = 255;
    transparent = false;
    graphics = nullptr;
}

void GnoImage::dynamic_dtor() {
    delete graphics;
    graphics = nullptr;
    deleteArrFunc(pixels);
    pixels = nullptr;
    deleteArrFunc(alpha);
    alpha = nullptr;
}

std::int32_t GnoImage::png2native(unsigned char* data, std::int32_t length, std::uint16_t** outPixels,
                                  std::uint8_t** outAlpha, std::int32_t* outWidth, std::int32_t* outHeight,
                                  bool* outTransparent) {
    return png2native(data, length, outPixels, outAlpha, outWidth, outHeight, outTransparent, nullptr);
}

std::int32_t GnoImage::png2native(unsigned char* data, std::int32_t length, std::uint16_t** outPixels,
                                  std::uint8_t** outAlpha, std::int32_t* outWidth, std::int32_t* outHeight,
                                  bool* outTransparent, const char** failure) {
    Chunks chunks;
    Layout layout;
    unsigned char* raw = nullptr;
    PaletteTable palette;
    std::uint16_t* px = nullptr;
    std::uint8_t* al = nullptr;
    Failure why = readChunks(data, length, &chunks);
    if (why == nullptr) why = layRows(chunks, &layout);
    if (why == nullptr) why = inflateRows(data, length, chunks, layout, &raw);
    if (why == nullptr) {
        if (layout.colourType == 3) makePaletteTable(chunks, &palette);
        unfilterRows(raw, layout);
        why = makePixels(raw, layout, palette, &px, &al);
        rawScratch.release();
    }
    if (failure != nullptr) *failure = why;
    if (why != nullptr) return -1;
    *outPixels = px;
    *outAlpha = al;
    *outWidth = static_cast<std::int32_t>(layout.w);
    *outHeight = static_cast<std::int32_t>(layout.h);
    *outTransparent = al != nullptr;
    return 0;
}

GnoImage* GnoImage::createImage(signed char* data, std::int32_t offset, std::int32_t length) {
    if (data == nullptr) return nullptr;
    GnoImage* img = new GnoImage();
    if (offset < 0 || length < 4) return img;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data) + offset;
    if (p[1] != 'P' || p[2] != 'N' || p[3] != 'G') return img;
    std::uint16_t* px = nullptr;
    std::uint8_t* al = nullptr;
    std::int32_t w = 0, h = 0;
    bool tr = false;
    if (png2native(const_cast<unsigned char*>(p), length, &px, &al, &w, &h, &tr) == 0) {
        img->width = w;
        img->height = h;
        img->pixels = px;
        img->alpha = al;
        img->transparent = tr;
    }
    return img;
}

GnoImage* GnoImage::createImage(InputStream* in) {
    if (in == nullptr) return nullptr;
    std::int32_t n = in->available();
    signed char* bytes = newArr<signed char>(n > 0 ? n : 0);
    if (bytes == nullptr) return new GnoImage();
    if (n > 0) in->read(bytes);
    GnoImage* img = createImage(bytes, 0, n);
    deleteArrFunc(bytes);
    return img;
}

GnoImage* GnoImage::createImage(std::int32_t w, std::int32_t h) {
    GnoImage* img = new GnoImage();
    if (w < 1 || h < 1 || static_cast<std::int64_t>(w) * h > ARR_MAX_LEN) return img;
    std::int32_t n = w * h;
    img->pixels = newArr<std::uint16_t>(n);
    if (img->pixels == nullptr) return img;
    for (std::int32_t i = 0; i < n; i++) img->pixels[i] = 0xFFFF;
    img->width = w;
    img->height = h;
    return img;
}

GnoImage* GnoImage::createRGBImage(std::int32_t* argb, std::int32_t w, std::int32_t h, bool processAlpha) {
    GnoImage* img = new GnoImage();
    if (argb == nullptr || w < 1 || h < 1 || static_cast<std::int64_t>(w) * h > ARR_MAX_LEN) return img;
    std::int32_t n = w * h;
    img->pixels = newArr<std::uint16_t>(n);
    img->alpha = processAlpha ? newArr<std::uint8_t>(n) : nullptr;
    if (img->pixels == nullptr || (processAlpha && img->alpha == nullptr)) {
        deleteArrFunc(img->pixels);
        deleteArrFunc(img->alpha);
        img->pixels = nullptr;
        img->alpha = nullptr;
        return img;
    }
    for (std::int32_t i = 0; i < n; i++) {
        std::uint32_t v = static_cast<std::uint32_t>(argb[i]);
        img->pixels[i] = toRgb565(v);
        if (processAlpha) img->alpha[i] = static_cast<std::uint8_t>(v >> 24);
    }
    img->width = w;
    img->height = h;
    img->transparent = processAlpha;
    return img;
}

GnoImage* GnoImage::createImage(GnoImage* src) {
    if (src == nullptr) return nullptr;
    GnoImage* img = new GnoImage();
    std::int32_t n = arrLen(src->pixels);
    if (n == 0) return img;
    img->pixels = newArr<std::uint16_t>(n);
    img->alpha = src->alpha != nullptr ? newArr<std::uint8_t>(arrLen(src->alpha)) : nullptr;
    if (img->pixels == nullptr || (src->alpha != nullptr && img->alpha == nullptr)) {
        deleteArrFunc(img->pixels);
        deleteArrFunc(img->alpha);
        img->pixels = nullptr;
        img->alpha = nullptr;
        return img;
    }
    std::memcpy(img->pixels, src->pixels, static_cast<std::size_t>(n) * sizeof(std::uint16_t));
    if (img->alpha != nullptr) std::memcpy(img->alpha, src->alpha, static_cast<std::size_t>(arrLen(src->alpha)));
    img->width = src->width;
    img->height = src->height;
    img->transparent = src->transparent;
    return img;
}

GnoImage* GnoImage::createImage(GnoImage*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    return nullptr;
}

GnoImage* GnoImage::createImage(Osp::Base::String*) { return nullptr; }

void GnoImage::getRGB(std::int32_t* target, std::int32_t offset, std::int32_t scanLength, std::int32_t x,
                      std::int32_t y, std::int32_t xEnd, std::int32_t yEnd) {
    // The area is cut to the image so that nothing outside the pixel arrays is read.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (xEnd > width) xEnd = width;
    if (yEnd > height) yEnd = height;
    if (pixels == nullptr || x >= xEnd || y >= yEnd) return;
    const bool useAlpha = transparent && alpha != nullptr;
    for (std::int32_t j = y; j < yEnd; j++) {
        const std::uint16_t* s = pixels + static_cast<std::size_t>(j) * width;
        const std::uint8_t* a = useAlpha ? alpha + static_cast<std::size_t>(j) * width : nullptr;
        std::uint32_t* d =
            reinterpret_cast<std::uint32_t*>(target) + offset + static_cast<std::ptrdiff_t>(j - y) * scanLength - x;
        if (useAlpha) {
            for (std::int32_t i = x; i < xEnd; i++) d[i] = static_cast<std::uint32_t>(a[i]) << 24 | fromRgb565(s[i]);
        } else {
            for (std::int32_t i = x; i < xEnd; i++) d[i] = 0xFF000000u | fromRgb565(s[i]);
        }
    }
}

ImageGraphics* GnoImage::getGraphics() {
    if (graphics == nullptr) graphics = new ImageGraphics(this);
    return graphics;
}
