#pragma once
// One glyph of a bitmap font: its metrics and a block of 4-bit coverage values.
//
// The coverage block is w x h pixels, row by row without padding, packed eight to a 32-bit word
// with the first pixel in the top nibble: pixel i = column + row * w lies in word i >> 3 at shift
// (7 - (i & 7)) * 4. Coverage 0 is transparent, 15 is full strength.
//
// Record in a .bmf file (big-endian): code point (u16), advance (s8), ofsX (s8), ofsY (s8),
// w (u8), h (u8), then ceil(w * h / 8) coverage words (u32) when both w and h are non-zero.

#include <cstdint>

#include "Osp/Base/String.h"

class AppImage;
class DataInputStream;
class DataOutputStream;

class BitMapCharacter {
public:
    static constexpr std::int32_t MAX_COVERAGE = 15;
    // Bytes of one record before its coverage words.
    static constexpr std::int32_t RECORD_HEAD_SIZE = 7;

    // A glyph without pixels: all metrics 0.
    BitMapCharacter();
    // Takes ownership of pixels (a newArr array of at least wordsFor(w, h) words, or null).
    BitMapCharacter(std::int32_t codePoint, std::int32_t advanceWidth, std::int32_t ofsX, std::int32_t ofsY,
                    std::int32_t w, std::int32_t h, std::uint32_t* pixels);
    // A deep copy of other (its own coverage words).
    explicit BitMapCharacter(const BitMapCharacter* other);
    virtual ~BitMapCharacter();

    // Draws the glyph with its top-left pixel at (x, y), limited to the clip rectangle
    // (cx, cy, cw, ch) and to the image. argb is a premultiplied colour.
    virtual void draw(AppImage* img, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::int32_t cw,
                      std::int32_t ch, std::uint32_t argb);
    // The same without a clip rectangle; the image bounds are still respected.
    virtual void draw(AppImage* img, std::int32_t x, std::int32_t y, std::uint32_t argb);
    // Writes the record; a glyph without pixels is written with w = h = 0 and no words.
    virtual void writeTo(DataOutputStream* out);
    // A new string describing the metrics; the caller owns it.
    virtual Osp::Base::String* toString();

    // Reads one record. Null when the stream ends inside the 7 head bytes (nothing usable);
    // coverage words cut short by the end of the stream stay 0.
    static BitMapCharacter* createFrom(DataInputStream* in);

    // Coverage words needed for a w x h block: ceil(w * h / 8), 0 when either is not positive.
    static std::int32_t wordsFor(std::int32_t w, std::int32_t h);

    // True when the glyph has a w x h block of coverage to draw.
    bool hasPixels() const { return pixels != nullptr && w > 0 && h > 0; }
    // Coverage 0..15 of pixel (col, row); 0 outside the block or for a glyph without pixels.
    std::int32_t getCoverage(std::int32_t col, std::int32_t row) const;
    // Sets the coverage of pixel (col, row) to n & 15; ignored outside the block.
    void setCoverage(std::int32_t col, std::int32_t row, std::int32_t n);

    std::int32_t codePoint;
    std::int32_t advanceWidth;
    std::int32_t ofsX;
    std::int32_t ofsY;
    std::int32_t w;
    std::int32_t h;
    // Owned newArr array of packed coverage words, or null.
    std::uint32_t* pixels;
};
