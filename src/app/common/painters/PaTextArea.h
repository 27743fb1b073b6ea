#pragma once
// A string resource laid out over several rows inside a width: word wrap at the last run of
// spaces, a word longer than the width cut between characters, explicit line feeds (empty lines
// and leading line feeds make blank rows) and left, centred or right alignment. The layout is
// built once per change of text, font or width as one pixel box per glyph with pixels; painting
// walks the boxes.

#include <cstdint>

#include "AbstractPainter.h"

class BitMapCharacter;
class Vector;

class PaTextArea : public AbstractPainter {
public:
    // The narrowest width a text is laid out in.
    static constexpr std::int32_t MIN_WIDTH = 20;

    PaTextArea(); // empty: ids Res::Null, colour 0, alignment LEFT, no rows
    ~PaTextArea() override;

    // Lays the text out for width max(b.w, MIN_WIDTH), then takes all four values of b (so the
    // rectangle may be narrower than the layout); true.
    bool setBounds(Bounds* b) override;
    // The glyphs of the rows, moved up by offsetY, cut to the area, the clip and the target;
    // stops at the first glyph a line height below the area.
    void paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) override;
    // Lays out the same ids again (after a language change).
    void refresh() override;

    // Stores everything, the width raised to MIN_WIDTH, the rectangle (x, y, width, h); lays the
    // text out and aligns it.
    virtual void set(std::int32_t textId, std::int32_t fntId, std::uint32_t argb, std::int32_t align, std::int32_t x,
                     std::int32_t y, std::int32_t w, std::int32_t h);
    // New text, font, colour and width; alignment, position and height stay.
    virtual void set(std::int32_t textId, std::int32_t fntId, std::uint32_t argb, std::int32_t width);
    // New text, font and width; colour, alignment, position and height stay.
    virtual void set(std::int32_t textId, std::int32_t fntId, std::int32_t width);
    virtual void setText(std::int32_t id);
    virtual void setFont(std::int32_t id);
    virtual void setWidth(std::int32_t w);
    // Colour and position only, no new layout.
    virtual void setArgb(std::uint32_t argb);
    virtual void setPos(std::int32_t x, std::int32_t y);
    virtual std::int32_t getText();
    virtual std::int32_t getFntId();
    // Bounds::LEFT (4), Bounds::RIGHT (8) or Bounds::CENTER (16); re-aligns the rows (against the
    // current width). Other values leave the rows as they are.
    virtual void setTextAlign(std::int32_t align);
    // Vertical scroll: the text is drawn this many pixels higher.
    virtual void setOffsetY(std::int32_t offsetY);
    virtual std::int32_t getOffsetY();
    // The bottom of the lowest pixel of the last row that has pixels, relative to the area's top;
    // 0 without such a row.
    virtual std::int32_t getTextHeight();
    // Appends the glyph boxes (relative to the area's corner) to v; they stay the painter's and
    // live until the next layout.
    virtual void appendCharBounds(Vector* v);
    // Appends one new rectangle per row with pixels (the union of its boxes, relative to the
    // area's corner) to v; they come from the Bounds pool and the caller frees them.
    virtual void appendRowBounds(Vector* v);

    std::int32_t getTextAlign() const { return textAlign; }
    std::int32_t getNumRows() const { return numRows; }
    std::int32_t getNumCharBounds() const { return numCharBounds; }
    // Box i, null outside 0 .. getNumCharBounds() - 1.
    Bounds* getCharBounds(std::int32_t i) const;
    // Index of the first box of row, -1 outside 0 .. getNumRows() - 1.
    std::int32_t getRowStart(std::int32_t row) const;

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t textId;
    std::int32_t fntId;
    std::uint32_t argb; // premultiplied
    std::int32_t textAlign;
    std::int32_t offsetY;
    Bounds** charBounds;          // newArr array of textLength entries, boxes owned
    BitMapCharacter** charGlyphs; // parallel to charBounds; the font owns the glyphs
    std::int32_t* rowStart;       // newArr array of textLength entries
    std::int32_t numCharBounds;
    std::int32_t textLength;
    std::int32_t numRows;
    std::int32_t lineHeight;

protected:
    // Builds the rows for width w (no rows without text or font).
    void layout(std::int32_t w);
    // Releases the boxes and arrays; no rows afterwards.
    void releaseLayout();
    // The boxes of row: first index in first, one past the last in end.
    void rowRange(std::int32_t row, std::int32_t& first, std::int32_t& end) const;

    void dynamic_ctor();
    void dynamic_dtor();
};
