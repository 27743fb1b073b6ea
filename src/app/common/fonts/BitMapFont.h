#pragma once
// An anti-aliased bitmap font: a table of glyphs sorted by code point, with the missing-character
// box (code point 0) always at index 0, and the metrics that text layout needs.
//
// File format (.bmf, big-endian): the bytes 'B' 'M' 'F' 1; the font name as writeUTF writes it;
// the size as writeFloat writes it (four zero bytes); the line height (s8); the number of glyph
// records (s16); the records (see BitMapCharacter).

#include <cstdint>
#include <string>

#include "Osp/Base/String.h"
#include "fmk/GnoObject.h"

class AppImage;
class BitMapCharacter;
class InputStream;
class OutputStream;

class BitMapFont : public GnoObject {
public:
    static std::int32_t MISSING_CHAR_CODE_POINT;
    static std::int32_t DEFAULT_MISSING_CHAR_WIDTH;
    static std::int32_t DEFAULT_CHAR_ARRAY_SIZE;
    static std::int32_t DEFAULT_LINE_HEIGHT;
    // Resource path of the registry's default font entry.
    static Osp::Base::String* DEFAULT_FONT_NAME;
    // Largest glyph count a file can announce (the count is a signed 16-bit field).
    static constexpr std::int32_t MAX_FILE_CHARS = 32767;

    static void static_ctor();
    static void static_dtor();

    // Reads a font from in. Never null: a stream that ends early gives the glyphs read so far,
    // and one that ends inside the header (a missing file, say) gives a font of line height
    // DEFAULT_LINE_HEIGHT holding only the missing-character box (and the line feed). Reading
    // stops at the end of the data. The data stream wrapped around in is closed and released;
    // in itself stays with the caller.
    static BitMapFont* createFrom(InputStream* in);
    // The same; problem, when not null, is emptied, or gets why the font is not all its data
    // announces ("it ends after 12 of the 190 characters it announces", ...).
    static BitMapFont* createFrom(InputStream* in, std::string* problem);

    // An empty font: a copy of name (null: "n/a"), the size, the line height and the 10 x 10
    // missing-character box.
    BitMapFont(Osp::Base::String* name, float size, std::int32_t lineHeight);
    ~BitMapFont() override;

    Osp::Base::String* toString() override;

    virtual BitMapCharacter* getMissingChar();
    // Adds a copy of every glyph of other whose code point this font lacks.
    virtual void addNewCharactersFrom(BitMapFont* other);
    // Writes the font in the .bmf format (at most MAX_FILE_CHARS glyphs, in table order) in one
    // block. False, with nothing written, when out is null or the name encodes to more than
    // 65535 bytes; false when the write fails.
    virtual bool writeTo(OutputStream* out);
    virtual Osp::Base::String* getOriginalFontName();
    virtual float getOriginalFontSize();
    virtual std::int32_t getNumChars();
    virtual std::int32_t getLineHeight();
    // Sets the line height and rebuilds the box with the width of the space.
    virtual void setLineHeight(std::int32_t h);
    virtual std::int32_t getMaxAbove();
    virtual std::int32_t getMaxBelow();
    virtual std::int32_t getMaxHeight();
    // Takes ownership of g and puts it into the table (replacing a glyph of the same code point).
    virtual void addChar(BitMapCharacter* g);
    // Linear search: the index of the glyph with code point cp, or -1.
    virtual std::int32_t getIndexOfCodePoint(std::int32_t cp);
    // The glyph at index i, null outside 0 .. numChars - 1.
    virtual BitMapCharacter* getCharAtIndex(std::int32_t i);
    // Bisection search: the glyph with code point cp, or the missing-character box.
    virtual BitMapCharacter* getChar(std::int32_t cp);
    virtual bool hasCodePoint(std::int32_t cp);
    // New table capacity max(n, numChars).
    virtual void reallocate(std::int32_t n);
    // Builds the n x n missing-character box (n limited to 0..255) and adds it.
    virtual void setMissingChar(std::int32_t n);
    // Sum of the advances of the glyphs of s before index i (at most the first length - 1).
    virtual std::int32_t getCharStartX(Osp::Base::String* s, std::int32_t i);
    // Width in pixels of s as drawn; 0 for null or empty.
    virtual std::int32_t getStringWidth(Osp::Base::String* s);
    // Draws s with its line top at y and its first glyph's left pixel column at x, limited to
    // the clip rectangle (cx, cy, cw, ch) and to the image.
    virtual void drawString(Osp::Base::String* s, AppImage* img, std::int32_t x, std::int32_t y, std::int32_t cx,
                            std::int32_t cy, std::int32_t cw, std::int32_t ch, std::uint32_t argb);
    virtual void drawString(Osp::Base::String* s, AppImage* img, std::int32_t x, std::int32_t y, std::uint32_t argb);

    // Capacity of the glyph table.
    std::int32_t getCapacity() const;

private:
    void dynamic_ctor(Osp::Base::String* name, float size, std::int32_t lineHeight);
    void dynamic_dtor();
    // Draws every glyph of s from pen position x on the baseline; clipped when clip is set.
    void drawGlyphs(Osp::Base::String* s, AppImage* img, std::int32_t x, std::int32_t y, bool clip, std::int32_t cx,
                    std::int32_t cy, std::int32_t cw, std::int32_t ch, std::uint32_t argb);

    Osp::Base::String* fontName;
    float fontSize;
    BitMapCharacter** chars;
    std::int32_t numChars;
    std::int32_t lineHeight;
    std::int32_t maxAbove;
    std::int32_t maxBelow;
};
