/*
 * Stores one font glyph as 4-bit coverage values, draws it in a given colour and converts it to
 * and from a byte record. Pixels run row after row without padding, eight to a 32-bit word, the
 * first in the top four bits, so each access computes col + row * w and splits it into word and
 * shift. wordsFor gives the block size, and the main constructor, through which the others go,
 * enforces it. Drawing can therefore index the block without checking its length. createFrom reads
 * the layout that writeTo produces.
 */
#include "BitMapCharacter.h"

#include <algorithm>
#include <cstdio>

#include "fmk/DataInputStream.h"
#include "fmk/DataOutputStream.h"
#include "fmk/GnoArray.h"
#include "pixels/AppImage.h"

BitMapCharacter::BitMapCharacter() : BitMapCharacter(0, 0, 0, 0, 0, 0, nullptr) {}

BitMapCharacter::BitMapCharacter(std::int32_t codePoint, std::int32_t advanceWidth, std::int32_t ofsX,
                                 std::int32_t ofsY, std::int32_t w, std::int32_t h, std::uint32_t* pixels)
    : codePoint(codePoint), advanceWidth(advanceWidth), ofsX(ofsX), ofsY(ofsY), w(w), h(h), pixels(pixels) {
    // Keep the invariant that drawing relies on: either no block at all, or a block with at
    // least ceil(w * h / 8) words. A short array is replaced by a zero-filled one of the
    // right size holding the words it had.
    std::int32_t needed = wordsFor(w, h);
    // The glyph takes ownership of the array passed in, so an empty glyph frees it at once.
    if (needed == 0) {
        deleteArrFunc(this->pixels);
        this->pixels = nullptr;
        this->w = this->h = 0;
        return;
    }
    // A longer array is kept as it is, so code that copies or writes the block must count with
    // wordsFor, not with the array's length.
    if (this->pixels != nullptr && arrLen(this->pixels) >= needed) return;
    std::uint32_t* block = newArr<std::uint32_t>(needed);
    if (block != nullptr && this->pixels != nullptr) {
        std::copy(this->pixels, this->pixels + arrLen(this->pixels), block);
    }
    deleteArrFunc(this->pixels);
    this->pixels = block;
    if (block == nullptr) this->w = this->h = 0;
}

// Makes a deep copy; other must not be null. The null block makes the main constructor allocate a
// zeroed one of exactly wordsFor(w, h) words.
BitMapCharacter::BitMapCharacter(const BitMapCharacter* other)
    : BitMapCharacter(other->codePoint, other->advanceWidth, other->ofsX, other->ofsY, other->w, other->h, nullptr) {
    if (pixels != nullptr && other->pixels != nullptr) {
        std::copy(other->pixels, other->pixels + wordsFor(w, h), pixels);
    }
}

BitMapCharacter::~BitMapCharacter() { deleteArrFunc(pixels); }

std::int32_t BitMapCharacter::wordsFor(std::int32_t w, std::int32_t h) {
    if (w <= 0 || h <= 0) return 0;
    // Rounds up to whole words in 64 bits: 10 x 13 is 130 pixels, and 137 / 8 gives 17 words. An
    // oversized product is reported as one more than the longest array.
    std::int64_t words = (static_cast<std::int64_t>(w) * h + 7) / 8;
    return words > ARR_MAX_LEN ? ARR_MAX_LEN + 1 : static_cast<std::int32_t>(words);
}

std::int32_t BitMapCharacter::getCoverage(std::int32_t col, std::int32_t row) const {
    if (!hasPixels() || col < 0 || row < 0 || col >= w || row >= h) return 0;
    // With w = 10, column 3 of row 1 is pixel 13: word 1, place 5, shift (7 - 5) * 4 = 8.
    std::int32_t i = col + row * w;
    return static_cast<std::int32_t>((pixels[i >> 3] >> ((7 - (i & 7)) * 4)) & 15u);
}

void BitMapCharacter::setCoverage(std::int32_t col, std::int32_t row, std::int32_t n) {
    if (!hasPixels() || col < 0 || row < 0 || col >= w || row >= h) return;
    std::int32_t i = col + row * w;
    std::uint32_t shift = static_cast<std::uint32_t>(7 - (i & 7)) * 4;
    // Clears the old four bits before setting the new ones. Only the low four bits of n count, so
    // 16 stores 0.
    pixels[i >> 3] = (pixels[i >> 3] & ~(15u << shift)) | ((static_cast<std::uint32_t>(n) & 15u) << shift);
}

void BitMapCharacter::draw(AppImage* img, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                           std::int32_t cw, std::int32_t ch, std::uint32_t argb) {
    if (img == nullptr || !hasPixels() || img->pixels == nullptr) return;
    // The visible part of the block: the glyph, the clip rectangle and the image intersected,
    // in 64 bits so that far-off positions cannot overflow.
    std::int64_t left = std::max<std::int64_t>({x, cx, 0});
    std::int64_t top = std::max<std::int64_t>({y, cy, 0});
    std::int64_t right = std::min<std::int64_t>({std::int64_t{x} + w, std::int64_t{cx} + cw, img->w});
    std::int64_t bottom = std::min<std::int64_t>({std::int64_t{y} + h, std::int64_t{cy} + ch, img->h});
    // Right and bottom are exclusive. A glyph 10 wide at x = -3, with nothing else cutting it,
    // gives left 0 and right 7, which shows its columns 3 to 9.
    if (left >= right || top >= bottom) return;
    // The colour at each coverage level n: scaled by k = 17 n + 1 (18..256, so 15 is full).
    std::uint32_t level[MAX_COVERAGE + 1];
    // Scaling once per level spares the work for each pixel. Level 0 stays unset, so the loop
    // below must skip n == 0 before it reads the table.
    for (std::int32_t n = 1; n <= MAX_COVERAGE; n++) level[n] = AppImage::scaleOpacity(argb, 17 * n + 1);
    std::uint32_t* dst = img->pixels;
    for (std::int64_t py = top; py < bottom; py++) {
        std::int32_t row = static_cast<std::int32_t>(py - y);
        for (std::int64_t px = left; px < right; px++) {
            std::int32_t i = static_cast<std::int32_t>(px - x) + row * w;
            std::uint32_t n = (pixels[i >> 3] >> ((7 - (i & 7)) * 4)) & 15u;
            if (n == 0) continue;
            std::uint32_t& d = dst[px + py * img->w];
            d = AppImage::over(level[n], d);
        }
    }
}

void BitMapCharacter::draw(AppImage* img, std::int32_t x, std::int32_t y, std::uint32_t argb) {
    if (img == nullptr) return;
    draw(img, x, y, 0, 0, img->w, img->h, argb);
}

void BitMapCharacter::writeTo(DataOutputStream* out) {
    if (out == nullptr) return;
    bool block = hasPixels();
    std::int32_t words = block ? wordsFor(w, h) : 0;
    // The record goes out in one write: the head, then the coverage words big-endian.
    signed char* bytes = newArr<signed char>(RECORD_HEAD_SIZE + words * 4);
    // Without memory nothing is written, so the stream never holds half a record from here.
    if (bytes == nullptr) return;
    auto* p = reinterpret_cast<unsigned char*>(bytes);
    // The code point gets two bytes and the other values one each. Only code points up to 65535,
    // sizes up to 255 and advances and offsets from -128 to 127 come back unchanged from
    // createFrom.
    p[0] = static_cast<unsigned char>(codePoint >> 8);
    p[1] = static_cast<unsigned char>(codePoint);
    p[2] = static_cast<unsigned char>(advanceWidth);
    p[3] = static_cast<unsigned char>(ofsX);
    p[4] = static_cast<unsigned char>(ofsY);
    p[5] = static_cast<unsigned char>(block ? w : 0);
    p[6] = static_cast<unsigned char>(block ? h : 0);
    for (std::int32_t i = 0; i < words; i++) {
        unsigned char* q = p + RECORD_HEAD_SIZE + i * 4;
        q[0] = static_cast<unsigned char>(pixels[i] >> 24);
        q[1] = static_cast<unsigned char>(pixels[i] >> 16);
        q[2] = static_cast<unsigned char>(pixels[i] >> 8);
        q[3] = static_cast<unsigned char>(pixels[i]);
    }
    out->write(bytes, 0, arrLen(bytes));
    deleteArrFunc(bytes);
}

Osp::Base::String* BitMapCharacter::toString() {
    char text[128];
    // Six numbers of at most 11 characters and 47 of fixed text fit the 128 bytes. The caller owns
    // the string.
    std::snprintf(text, sizeof text, "codePoint: %d, w: %d, h: %d, adv.w.: %d, ofsX: %d, ofsY: %d", codePoint, w, h,
                  advanceWidth, ofsX, ofsY);
    return new Osp::Base::String(text);
}

// Returns null when the stream ends inside the head; otherwise the caller owns the glyph, even if
// its coverage was cut short.
BitMapCharacter* BitMapCharacter::createFrom(DataInputStream* in) {
    if (in == nullptr) return nullptr;
    // The head is read byte by byte so that the end of the data is seen: the typed readers
    // would turn missing bytes into -1 values.
    std::int32_t head[RECORD_HEAD_SIZE];
    for (std::int32_t& b : head) {
        b = in->read();
        if (b < 0) return nullptr;
    }
    std::int32_t cp = (head[0] << 8) | head[1];
    // Advance and offsets are signed, so the byte 254 becomes -2; width and height stay 0 to 255.
    auto sbyte = [](std::int32_t b) { return b >= 128 ? b - 256 : b; };
    std::int32_t w = head[5];
    std::int32_t h = head[6];
    auto* g = new BitMapCharacter(cp, sbyte(head[2]), sbyte(head[3]), sbyte(head[4]), w, h, nullptr);
    std::int32_t words = wordsFor(w, h);
    // A glyph without area has no coverage words, so nothing past the head is consumed.
    if (words == 0 || g->pixels == nullptr) return g;
    // Coverage words: as many bytes as the stream still gives; the rest stays 0.
    std::int32_t size = words * 4;
    signed char* bytes = newArr<signed char>(size);
    if (bytes != nullptr) {
        std::int32_t got = 0;
        while (got < size) {
            // One read may return fewer bytes than asked for, hence the loop; zero or a negative
            // count ends it.
            std::int32_t n = in->read(bytes, got, size - got);
            if (n <= 0) break;
            got += std::min(n, size - got);
        }
        for (std::int32_t i = 0; i < words; i++) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes + i * 4);
            g->pixels[i] =
                (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        }
        deleteArrFunc(bytes);
    }
    return g;
}
