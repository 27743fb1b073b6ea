/*
 * Builds, searches, measures, draws and serialises a font held as one sorted array of owned
 * glyphs. Glyphs enter through addChar, whether read from a stream, copied from another font or
 * made as the missing-character box; it keeps the order that getChar's bisection needs and raises
 * maxAbove and maxBelow, from which drawing derives the baseline. Adding a space rebuilds the box
 * through setMissingChar, which goes back into addChar. Measuring and drawing look characters up
 * with getChar, so an unknown one is laid out and drawn as the box at index 0.
 */
#include "BitMapFont.h"

#include <algorithm>
#include <limits>

#include "BitMapCharacter.h"
#include "fmk/ByteArrayInputStream.h"
#include "fmk/ByteArrayOutputStream.h"
#include "fmk/DataInputStream.h"
#include "fmk/DataOutputStream.h"
#include "fmk/GnoArray.h"
#include "fmk/InputStream.h"
#include "fmk/OutputStream.h"
#include "pixels/AppImage.h"

using Osp::Base::String;

std::int32_t BitMapFont::MISSING_CHAR_CODE_POINT = 0;
std::int32_t BitMapFont::DEFAULT_MISSING_CHAR_WIDTH = 10;
std::int32_t BitMapFont::DEFAULT_CHAR_ARRAY_SIZE = 200;
std::int32_t BitMapFont::DEFAULT_LINE_HEIGHT = 10;
String* BitMapFont::DEFAULT_FONT_NAME = nullptr;

namespace {

constexpr std::int32_t LINE_FEED = 10;
constexpr std::int32_t SPACE = 32;
constexpr std::int32_t NO_BREAK_SPACE = 160;
constexpr std::int32_t SIGNATURE_SIZE = 4;
constexpr std::int32_t SIZE_FIELD_SIZE = 4;
const signed char SIGNATURE[SIGNATURE_SIZE] = {'B', 'M', 'F', 1};

// Text positions are summed in 64 bits and cut to the 32-bit range here, so a very long string
// ends at the limit instead of wrapping to the opposite sign.
std::int32_t clampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Reads the next byte (0..255) into b; false at the end of the data.
bool readByte(DataInputStream* in, std::int32_t& b) {
    b = in->read();
    return b >= 0;
}

// Reads a big-endian 16-bit value; false at the end of the data.
bool readU16(DataInputStream* in, std::int32_t& v) {
    std::int32_t hi, lo;
    if (!readByte(in, hi) || !readByte(in, lo)) return false;
    v = (hi << 8) | lo;
    return true;
}

bool skipBytes(DataInputStream* in, std::int32_t n) {
    std::int32_t b;
    for (std::int32_t i = 0; i < n; i++) {
        if (!readByte(in, b)) return false;
    }
    return true;
}

// Reads a name as writeUTF wrote it. False when the data ends before its last byte; name
// is then null. A complete but malformed name also gives null (with true).
bool readName(DataInputStream* in, String*& name) {
    name = nullptr;
    std::int32_t len;
    if (!readU16(in, len)) return false;
    // The length and the bytes are collected first and decoded by readUTF from memory, so that
    // a name cut short is noticed instead of being read past the end.
    signed char* bytes = newArr<signed char>(len + 2);
    if (bytes == nullptr) return false;
    // The length goes back in front of the bytes, high byte first, because readUTF expects it
    // there: 300 becomes 1 and 44.
    bytes[0] = static_cast<signed char>(len >> 8);
    bytes[1] = static_cast<signed char>(len);
    std::int32_t got = 0;
    while (got < len) {
        std::int32_t n = in->read(bytes, 2 + got, len - got);
        if (n <= 0) break;
        got += std::min(n, len - got);
    }
    if (got < len) {
        deleteArrFunc(bytes);
        return false;
    }
    auto* source = new ByteArrayInputStream(bytes); // owns bytes from here on
    auto* data = new DataInputStream(source);
    name = data->readUTF();
    delete data;
    delete source;
    return true;
}

} // namespace

void BitMapFont::static_ctor() {
    MISSING_CHAR_CODE_POINT = 0;
    DEFAULT_MISSING_CHAR_WIDTH = 10;
    DEFAULT_CHAR_ARRAY_SIZE = 200;
    DEFAULT_LINE_HEIGHT = 10;
    delete DEFAULT_FONT_NAME;
    DEFAULT_FONT_NAME = new String("/com/tallowfen/tf/image/font/default.bmf");
}

void BitMapFont::static_dtor() {
    delete DEFAULT_FONT_NAME;
    DEFAULT_FONT_NAME = nullptr;
}

BitMapFont* BitMapFont::createFrom(InputStream* in) { return createFrom(in, nullptr); }

BitMapFont* BitMapFont::createFrom(InputStream* in, std::string* problem) {
    if (problem) problem->clear();
    bool header = false;
    String* name = nullptr;
    float size = 0.0f; // the file carries no size: its four bytes read as 0.0
    std::int32_t lineHeight = DEFAULT_LINE_HEIGHT;
    std::int32_t count = 0;
    DataInputStream* data = in != nullptr ? new DataInputStream(in) : nullptr;
    // Header fields in order; an early end of the data leaves the remaining defaults.
    std::int32_t b;
    // The chain stops at the first field that is cut short. count is then still 0, so the glyph
    // loop below does not run and never touches a null data.
    if (data != nullptr && skipBytes(data, SIGNATURE_SIZE) && readName(data, name) &&
        skipBytes(data, SIZE_FIELD_SIZE) && readByte(data, b)) {
        lineHeight = static_cast<signed char>(b);
        if (readU16(data, count)) {
            // The count is a signed 16-bit field: a stored 40000 becomes -25536, which reads no
            // glyphs and is reported as holding no characters.
            count = static_cast<std::int16_t>(count);
            header = true;
        }
    }
    if (size < 1.0f) size = 123.0f;
    auto* font = new BitMapFont(name, size, lineHeight);
    delete name;
    std::int32_t read = 0;
    for (; read < count; read++) {
        BitMapCharacter* g = BitMapCharacter::createFrom(data);
        if (g == nullptr) break; // end of the data
        font->addChar(g);
    }
    if (problem) {
        if (!header)
            *problem = "it ends inside the header (it is not a font of this program)";
        else if (count <= 0)
            *problem = "it holds no characters";
        else if (read < count)
            *problem = "it ends after " + std::to_string(read) + " of the " + std::to_string(count) +
                       " characters it announces";
    }
    // Goes in last so that it replaces a line feed glyph from the file: a line feed then has no
    // pixels and advance 0, and is not drawn as the missing-character box.
    font->addChar(new BitMapCharacter(LINE_FEED, 0, 0, 0, 0, 0, nullptr));
    if (data != nullptr) {
        data->close();
        delete data;
    }
    return font;
}

BitMapFont::BitMapFont(String* name, float size, std::int32_t lineHeight) { dynamic_ctor(name, size, lineHeight); }

BitMapFont::~BitMapFont() { dynamic_dtor(); }

// numChars, maxAbove and maxBelow must be set before setMissingChar, because addChar reads them
// while it puts the first glyph in. With the default width 10 the font starts with one glyph and a
// maxAbove of 10.
void BitMapFont::dynamic_ctor(String* name, float size, std::int32_t lineHeight) {
    fontName = new String(name != nullptr ? *name : String("n/a"));
    fontSize = size;
    chars = newArr<BitMapCharacter*>(DEFAULT_CHAR_ARRAY_SIZE);
    numChars = 0;
    this->lineHeight = lineHeight;
    maxAbove = 0;
    maxBelow = 0;
    setMissingChar(DEFAULT_MISSING_CHAR_WIDTH);
}

void BitMapFont::dynamic_dtor() {
    for (std::int32_t i = 0; i < numChars; i++) delete chars[i];
    deleteArrFunc(chars);
    chars = nullptr;
    numChars = 0;
    delete fontName;
    fontName = nullptr;
}

String* BitMapFont::toString() {
    auto* s = new String("original font name: ");
    s->Append(*fontName).Append(u'\n');
    s->Append("original font size: ").Append(static_cast<double>(fontSize)).Append(u'\n');
    s->Append("line height:        ").Append(lineHeight).Append(u'\n');
    s->Append("numChars:           ").Append(numChars).Append(u'\n');
    for (std::int32_t i = 0; i < numChars; i++) {
        String* g = chars[i]->toString();
        s->Append(*g).Append(u'\n');
        delete g;
    }
    return s;
}

BitMapCharacter* BitMapFont::getMissingChar() { return chars[0]; }

void BitMapFont::addNewCharactersFrom(BitMapFont* other) {
    if (other == nullptr || other == this) return;
    for (std::int32_t i = 0; i < other->numChars; i++) {
        BitMapCharacter* g = other->chars[i];
        if (!hasCodePoint(g->codePoint)) addChar(new BitMapCharacter(g));
    }
}

bool BitMapFont::writeTo(OutputStream* out) {
    if (out == nullptr) return false;
    // The whole file is built in memory and handed to out in one write, so that a failed or
    // short write is seen (and a file stream flushes once).
    auto* bytes = new ByteArrayOutputStream(1024);
    auto* data = new DataOutputStream(bytes);
    for (signed char c : SIGNATURE) data->writeByte(c);
    // A name that does not fit the 2-byte length (over 65535 bytes encoded) is not written at
    // all, so the file could not be read back: fail instead.
    bool ok = data->writeUTF(fontName) >= 0;
    data->writeFloat(fontSize);
    data->writeByte(lineHeight);
    std::int32_t count = std::min(numChars, MAX_FILE_CHARS);
    data->writeShort(count);
    for (std::int32_t i = 0; i < count; i++) chars[i]->writeTo(data);
    delete data;
    std::int32_t size = bytes->size();
    signed char* block = bytes->toByteArray();
    delete bytes;
    // ok is tested first, so a name that failed to encode keeps the whole block from out; a write
    // of fewer bytes than size counts as a failure.
    ok = ok && block != nullptr && out->write(block, 0, size) == size;
    deleteArrFunc(block);
    return ok;
}

// Hands out the font's own string, not a copy: it ends with the font and the caller must not
// delete it.
String* BitMapFont::getOriginalFontName() { return fontName; }

float BitMapFont::getOriginalFontSize() { return fontSize; }

std::int32_t BitMapFont::getNumChars() { return numChars; }

std::int32_t BitMapFont::getLineHeight() { return lineHeight; }

void BitMapFont::setLineHeight(std::int32_t h) {
    lineHeight = h;
    setMissingChar(getChar(SPACE)->advanceWidth);
}

std::int32_t BitMapFont::getMaxAbove() { return maxAbove; }

std::int32_t BitMapFont::getMaxBelow() { return maxBelow; }

std::int32_t BitMapFont::getMaxHeight() { return maxAbove + maxBelow; }

// Callers must not use g afterwards: it may already be deleted, because its code point is out of
// range, a blank took its place or the table could not grow.
void BitMapFont::addChar(BitMapCharacter* g) {
    if (g == nullptr) return;
    // The table holds UTF-16 code units only; anything else could not be written to a file and
    // would push the missing-character box off index 0.
    if (g->codePoint < 0 || g->codePoint > 0xFFFF) {
        delete g;
        return;
    }
    // Line feed and the spaces never draw anything.
    if (g->codePoint == LINE_FEED || g->codePoint == SPACE || g->codePoint == NO_BREAK_SPACE) {
        auto* blank = new BitMapCharacter(g->codePoint, g->advanceWidth, 0, 0, 0, 0, nullptr);
        delete g;
        g = blank;
    }
    // Both are distances from the baseline: ofsY -9 with h 11 gives 9 above and 2 below. They only
    // grow; replacing the tallest glyph does not lower them.
    maxAbove = std::max(maxAbove, -g->ofsY);
    maxBelow = std::max(maxBelow, g->hasPixels() ? g->ofsY + g->h : 0);

    std::int32_t index = 0;
    while (index < numChars && chars[index]->codePoint < g->codePoint) index++;
    if (index < numChars && chars[index]->codePoint == g->codePoint) {
        if (chars[index] == g) return; // already in the table
        // Pointers to the old glyph obtained earlier, from getChar for example, end here.
        delete chars[index];
        chars[index] = g;
        return;
    }
    // Grows one slot early and by a few slots at a time: with 200 slots, the insertion at numChars
    // 199 moves to a table of 209.
    if (numChars + 1 >= arrLen(chars)) reallocate(numChars + 10);
    if (numChars >= arrLen(chars)) { // the table could not grow
        delete g;
        return;
    }
    for (std::int32_t i = numChars; i > index; i--) chars[i] = chars[i - 1];
    chars[index] = g;
    numChars++;
    // Comes after the insertion, when the table is consistent again, because setMissingChar calls
    // addChar once more. That call carries code point 0, so it replaces index 0 and ends there.
    if (g->codePoint == SPACE) setMissingChar(g->advanceWidth);
}

std::int32_t BitMapFont::getIndexOfCodePoint(std::int32_t cp) {
    for (std::int32_t i = 0; i < numChars; i++) {
        if (chars[i]->codePoint == cp) return i;
    }
    return -1;
}

BitMapCharacter* BitMapFont::getCharAtIndex(std::int32_t i) { return i >= 0 && i < numChars ? chars[i] : nullptr; }

// Relies on the ascending order kept by addChar. With code points 0, 10, 32 and 65, asking for 33
// tries 10, 32 and 65, then hi drops below lo and the box is returned. An unknown character
// therefore does not give null, and hasCodePoint has to use the linear search to tell a real glyph
// from the box.
BitMapCharacter* BitMapFont::getChar(std::int32_t cp) {
    std::int32_t lo = 0;
    std::int32_t hi = numChars - 1;
    while (lo <= hi) {
        std::int32_t mid = lo + (hi - lo) / 2;
        std::int32_t c = chars[mid]->codePoint;
        if (c == cp) return chars[mid];
        if (c < cp) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return chars[0];
}

bool BitMapFont::hasCodePoint(std::int32_t cp) { return getIndexOfCodePoint(cp) >= 0; }

// Moves the pointers, not the glyphs, so glyph pointers held elsewhere stay valid. If the
// allocation fails the old table stays, which addChar detects by checking the capacity again.
void BitMapFont::reallocate(std::int32_t n) {
    auto** table = newArr<BitMapCharacter*>(std::max(n, numChars));
    if (table == nullptr) return;
    std::copy(chars, chars + numChars, table);
    deleteArrFunc(chars);
    chars = table;
}

void BitMapFont::setMissingChar(std::int32_t n) {
    // A glyph block is at most 255 x 255 pixels in the file format.
    n = std::clamp(n, 0, 255);
    // The offset -n sets the bottom row just above the baseline: for n = 4 the rows lie at -4 to
    // -1.
    auto* box = new BitMapCharacter(MISSING_CHAR_CODE_POINT, n, 0, -n, n, n, nullptr);
    for (std::int32_t i = 0; i < n; i++) {
        box->setCoverage(i, 0, BitMapCharacter::MAX_COVERAGE);
        box->setCoverage(i, n - 1, BitMapCharacter::MAX_COVERAGE);
        box->setCoverage(0, i, BitMapCharacter::MAX_COVERAGE);
        box->setCoverage(n - 1, i, BitMapCharacter::MAX_COVERAGE);
    }
    addChar(box);
}

std::int32_t BitMapFont::getCharStartX(String* s, std::int32_t i) {
    if (s == nullptr) return 0;
    std::int32_t end = std::min(i, s->GetLength() - 1);
    std::int64_t x = 0;
    for (std::int32_t j = 0; j < end; j++) x += getChar(s->CharAt(j))->advanceWidth;
    return clampToInt32(x);
}

// Measures from the first glyph's left pixel to the last glyph's right edge, not the sum of
// advances. One letter with ofsX 1, advance 8 and w 6 gives -1 + 1 + 6 = 6. A blank last glyph
// adds nothing, so that letter followed by a space gives -1 + 8 = 7.
std::int32_t BitMapFont::getStringWidth(String* s) {
    if (s == nullptr || s->GetLength() == 0) return 0;
    std::int32_t len = s->GetLength();
    BitMapCharacter* first = getChar(s->CharAt(0));
    std::int64_t width = first->hasPixels() ? -first->ofsX : 0;
    for (std::int32_t j = 0; j < len - 1; j++) width += getChar(s->CharAt(j))->advanceWidth;
    BitMapCharacter* last = getChar(s->CharAt(len - 1));
    if (last->hasPixels()) width += last->ofsX + last->w;
    return clampToInt32(width);
}

void BitMapFont::drawGlyphs(String* s, AppImage* img, std::int32_t x, std::int32_t y, bool clip, std::int32_t cx,
                            std::int32_t cy, std::int32_t cw, std::int32_t ch, std::uint32_t argb) {
    BitMapCharacter* first = getChar(s->CharAt(0));
    // Taking off the first glyph's ofsX makes its pixels begin exactly at x, in step with
    // getStringWidth, which subtracts the same offset.
    std::int64_t pen = std::int64_t{x} - (first->hasPixels() ? first->ofsX : 0);
    // y is the top of the line, so the baseline lies maxAbove below it: y 20 and maxAbove 12 give
    // 32, and a glyph with ofsY -9 starts at row 23.
    std::int64_t baseline = std::int64_t{y} + maxAbove;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t j = 0; j < s->GetLength(); j++) {
        BitMapCharacter* g = getChar(s->CharAt(j));
        std::int64_t gx = pen + g->ofsX;
        std::int64_t gy = baseline + g->ofsY;
        // Positions beyond 32 bits are far outside any image.
        if (g->hasPixels() && gx >= lo && gx <= hi && gy >= lo && gy <= hi) {
            if (clip) {
                g->draw(img, static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy), cx, cy, cw, ch, argb);
            } else {
                g->draw(img, static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy), argb);
            }
        }
        pen += g->advanceWidth;
    }
}

void BitMapFont::drawString(String* s, AppImage* img, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::int32_t cw, std::int32_t ch, std::uint32_t argb) {
    if (s == nullptr || s->GetLength() == 0 || img == nullptr) return;
    std::int64_t width = getStringWidth(s);
    std::int64_t height = std::int64_t{maxAbove} + maxBelow;
    std::int64_t right = std::int64_t{cx} + cw;
    std::int64_t bottom = std::int64_t{cy} + ch;
    // Leaves when clip and text do not overlap. Right and bottom edges are exclusive: a clip
    // ending exactly at x covers no column of the text.
    if (!(cx < x + width && cy < y + height && right > x && bottom > y)) return;
    // A clip that holds the whole line box needs no clipping per glyph. Horizontally, text at x 10
    // with width 30 fits a clip from 0 with cw 40; with cw 39 it takes the clipped path.
    if (cx <= x && cy <= y && right >= x + width && bottom >= y + height) {
        drawGlyphs(s, img, x, y, false, 0, 0, 0, 0, argb);
    } else {
        drawGlyphs(s, img, x, y, true, cx, cy, cw, ch, argb);
    }
}

void BitMapFont::drawString(String* s, AppImage* img, std::int32_t x, std::int32_t y, std::uint32_t argb) {
    if (s == nullptr || s->GetLength() == 0 || img == nullptr) return;
    drawGlyphs(s, img, x, y, false, 0, 0, 0, 0, argb);
}

std::int32_t BitMapFont::getCapacity() const { return arrLen(chars); }
