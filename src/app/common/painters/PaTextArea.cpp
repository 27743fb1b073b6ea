/*
 * Breaks a string into rows once and keeps a box for each glyph that has pixels, so that painting
 * only has to walk the boxes. The setters, refresh and setBounds end in the eight-argument set,
 * which stores the values, runs layout and then setTextAlign. Boxes are relative to the area's
 * corner, so setPos and setOffsetY need no new layout; paintOn adds the position and takes off the
 * scroll.
 */
#include "PaTextArea.h"

#include "fmk/GnoArray.h"
#include "fmk/Vector.h"
#include "fonts/BitMapCharacter.h"
#include "fonts/BitMapFont.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"
#include "resources/Res.h"

static constexpr char16_t LF = u'\n';
static constexpr char16_t SPACE = u' ';

PaTextArea::PaTextArea() { dynamic_ctor(); }
PaTextArea::~PaTextArea() { dynamic_dtor(); }

void PaTextArea::dynamic_ctor() {
    textId = Res::Null;
    fntId = Res::Null;
    argb = 0;
    textAlign = Bounds::LEFT;
    offsetY = 0;
    // layout starts by calling releaseLayout, so the pointers and the count must hold these empty
    // values before the first layout.
    charBounds = nullptr;
    charGlyphs = nullptr;
    rowStart = nullptr;
    numCharBounds = 0;
    textLength = 0;
    numRows = 0;
    lineHeight = 0;
}

void PaTextArea::dynamic_dtor() { releaseLayout(); }

void PaTextArea::releaseLayout() {
    for (std::int32_t i = 0; i < numCharBounds; i++) delete charBounds[i];
    deleteArrFunc(charBounds);
    deleteArrFunc(charGlyphs);
    deleteArrFunc(rowStart);
    charBounds = nullptr;
    charGlyphs = nullptr;
    rowStart = nullptr;
    numCharBounds = 0;
    textLength = 0;
    numRows = 0;
}

void PaTextArea::set(std::int32_t t, std::int32_t f, std::uint32_t c, std::int32_t align, std::int32_t x,
                     std::int32_t y, std::int32_t w, std::int32_t h) {
    textId = t;
    fntId = f;
    argb = c;
    if (w < MIN_WIDTH) w = MIN_WIDTH;
    bounds->x = x;
    bounds->y = y;
    bounds->w = w;
    bounds->h = h;
    // layout leaves each row starting at x 0, and setTextAlign then shifts the rows using
    // bounds->w. The rectangle therefore has to be stored before the alignment, and the alignment
    // has to follow the layout.
    layout(w);
    setTextAlign(align);
}

void PaTextArea::set(std::int32_t t, std::int32_t f, std::uint32_t c, std::int32_t width) {
    set(t, f, c, textAlign, bounds->x, bounds->y, width, bounds->h);
}

void PaTextArea::set(std::int32_t t, std::int32_t f, std::int32_t width) {
    set(t, f, argb, textAlign, bounds->x, bounds->y, width, bounds->h);
}

void PaTextArea::setText(std::int32_t id) { set(id, fntId, bounds->w); }
void PaTextArea::setFont(std::int32_t id) { set(textId, id, bounds->w); }
void PaTextArea::setWidth(std::int32_t w) { set(textId, fntId, w); }

void PaTextArea::refresh() { set(textId, fntId, argb, textAlign, bounds->x, bounds->y, bounds->w, bounds->h); }

bool PaTextArea::setBounds(Bounds* b) {
    set(textId, fntId, argb, textAlign, b->x, b->y, b->w, b->h);
    // set stored the width raised to MIN_WIDTH, so b's own width goes in last. A width of 10 gives
    // rows laid out for 20 in a rectangle 10 wide.
    bounds->setBounds(b);
    return true;
}

void PaTextArea::setArgb(std::uint32_t c) { argb = c; }

void PaTextArea::setPos(std::int32_t x, std::int32_t y) {
    bounds->x = x;
    bounds->y = y;
}

std::int32_t PaTextArea::getText() { return textId; }
std::int32_t PaTextArea::getFntId() { return fntId; }
void PaTextArea::setOffsetY(std::int32_t o) { offsetY = o; }
std::int32_t PaTextArea::getOffsetY() { return offsetY; }

Bounds* PaTextArea::getCharBounds(std::int32_t i) const {
    return i >= 0 && i < numCharBounds ? charBounds[i] : nullptr;
}

std::int32_t PaTextArea::getRowStart(std::int32_t row) const { return row >= 0 && row < numRows ? rowStart[row] : -1; }

// row must lie in 0 .. numRows - 1, as nothing is checked here. With rowStart 0, 5, 9 and 12
// boxes, row 1 runs from 5 up to 9 and row 2 from 9 up to 12. A row without pixels gives first ==
// end.
void PaTextArea::rowRange(std::int32_t row, std::int32_t& first, std::int32_t& end) const {
    first = rowStart[row];
    end = row + 1 < numRows ? rowStart[row + 1] : numCharBounds;
}

void PaTextArea::layout(std::int32_t W) {
    releaseLayout();
    if (textId == Res::Null || fntId == Res::Null) return;
    Osp::Base::String* s = Res::getStr(textId);
    BitMapFont* font = Res::getFont(fntId);
    if (s == nullptr || font == nullptr) return;

    std::int32_t L = s->GetLength();
    // L entries suffice for all three arrays: each character adds at most one box, and each row
    // uses up at least one character.
    charBounds = newArr<Bounds*>(L);
    charGlyphs = newArr<BitMapCharacter*>(L);
    rowStart = newArr<std::int32_t>(L);
    if (charBounds == nullptr || charGlyphs == nullptr || rowStart == nullptr) {
        releaseLayout();
        return;
    }
    textLength = L;
    lineHeight = font->getLineHeight();
    std::int32_t above = font->getMaxAbove();
    const char16_t* text = s->GetPointer();

    std::int32_t i = 0;
    std::int32_t rowTop = 0;
    while (i < L) {
        // The line feed that ended the previous row.
        if (i > 0 && text[i] == LF) i++;
        // Spaces and line feeds before the row; each line feed is a blank line.
        while (i < L && (text[i] == SPACE || text[i] == LF)) {
            // In "ab\n\ncd" the first line feed only ends the row and the second adds a line
            // height here, so "cd" sits two line heights down. Blank lines get no entry in
            // rowStart.
            if (text[i] == LF) rowTop += lineHeight;
            i++;
        }
        if (i >= L) break;

        // Measure how far the row reaches.
        std::int32_t j = i;
        // Starting at minus the first glyph's ofsX puts the left edge of its box at x 0.
        std::int32_t pen = -font->getChar(text[j])->ofsX;
        std::int32_t breakAt = -1;
        bool byWidth = false;
        std::int32_t k = j;
        while (k < L) {
            BitMapCharacter* g = font->getChar(text[k]);
            if (text[k] == LF) break;
            // Only the first space of a run counts as a break. With glyphs 10 wide and W = 45, "aa
            // bbb" overflows at the second b (50 > 45) and the row ends at index 2; the space is
            // skipped when the next row starts.
            if (text[k] == SPACE && k > j && text[k - 1] != SPACE) breakAt = k;
            if (pen + g->ofsX + g->w > W) {
                byWidth = true;
                break;
            }
            pen += g->advanceWidth;
            k++;
        }
        std::int32_t end = k;
        if (byWidth && breakAt >= 0) end = breakAt; // wrap at the last run of spaces
        // At least one character is taken, otherwise i would never advance and the loop would not
        // end.
        if (end <= j) end = j + 1;                  // a glyph wider than the row still goes

        // Place the row's glyphs.
        rowStart[numRows++] = numCharBounds;
        pen = -font->getChar(text[j])->ofsX;
        for (std::int32_t c = j; c < end; c++) {
            BitMapCharacter* g = font->getChar(text[c]);
            if (g->hasPixels()) {
                charBounds[numCharBounds] = new Bounds(pen + g->ofsX, rowTop + above + g->ofsY, g->w, g->h);
                charGlyphs[numCharBounds] = g;
                numCharBounds++;
            }
            pen += g->advanceWidth;
        }
        rowTop += lineHeight;
        i = end;
    }
}

void PaTextArea::setTextAlign(std::int32_t align) {
    textAlign = align;
    std::int32_t W = bounds->w;
    for (std::int32_t row = 0; row < numRows; row++) {
        std::int32_t first;
        std::int32_t end;
        rowRange(row, first, end);
        if (first >= end) continue;
        Bounds* F = charBounds[first];
        Bounds* E = charBounds[end - 1];
        std::int32_t dx;
        if (align == Bounds::LEFT) {
            dx = -F->x;
        } else if (align == Bounds::CENTER) {
            std::int32_t rowWidth = E->x + E->w - F->x;
            // An odd remainder puts the extra pixel on the left: W = 100 and a row of 41 leave 59,
            // giving 30 before it and 29 after. F->x is subtracted because an earlier alignment
            // may already have shifted the row.
            dx = ((W + 1 - rowWidth) >> 1) - F->x;
        } else if (align == Bounds::RIGHT) {
            dx = W - E->w - E->x;
        } else {
            continue;
        }
        for (std::int32_t b = first; b < end; b++) charBounds[b]->x += dx;
    }
}

std::int32_t PaTextArea::getTextHeight() {
    for (std::int32_t row = numRows - 1; row >= 0; row--) {
        std::int32_t first;
        std::int32_t end;
        rowRange(row, first, end);
        if (first >= end) continue;
        std::int32_t bottom = 0;
        for (std::int32_t b = first; b < end; b++) {
            std::int32_t y2 = charBounds[b]->y + charBounds[b]->h;
            if (b == first || y2 > bottom) bottom = y2;
        }
        return bottom;
    }
    return 0;
}

void PaTextArea::appendCharBounds(Vector* v) {
    for (std::int32_t i = 0; i < numCharBounds; i++) v->addElement(charBounds[i]);
}

void PaTextArea::appendRowBounds(Vector* v) {
    for (std::int32_t row = 0; row < numRows; row++) {
        std::int32_t first;
        std::int32_t end;
        rowRange(row, first, end);
        if (first >= end) continue;
        Bounds* u = Bounds::alloc(charBounds[first]);
        // The right and bottom edges are kept apart since u->x and u->y may still move. Boxes (2,
        // 5, 6, 10) and (8, 3, 4, 9) give the edges 12 and 15, and so the union (2, 3, 10, 12).
        std::int32_t x2 = u->x + u->w;
        std::int32_t y2 = u->y + u->h;
        for (std::int32_t b = first + 1; b < end; b++) {
            Bounds* c = charBounds[b];
            if (c->x < u->x) u->x = c->x;
            if (c->y < u->y) u->y = c->y;
            if (c->x + c->w > x2) x2 = c->x + c->w;
            if (c->y + c->h > y2) y2 = c->y + c->h;
        }
        u->w = x2 - u->x;
        u->h = y2 - u->y;
        v->addElement(u);
    }
}

void PaTextArea::paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) {
    if (numRows == 0) return;
    Bounds* r = Bounds::alloc(clip);
    Bounds* area = Bounds::alloc(bounds);
    area->x += offX;
    area->y += offY;
    Bounds::intersect(r, area);
    if (Bounds::isValid(r)) {
        PixProps* p = combineProps(props);
        std::uint32_t col = AppImage::applyProps(argb, p);
        std::int32_t ax = area->x;
        std::int32_t ay = area->y - offsetY;
        // Boxes are stored row by row from the top, so painting can stop early. The extra line
        // height allows for glyphs of one row that start at different heights.
        std::int32_t stopY = area->y + area->h + lineHeight;
        for (std::int32_t i = 0; i < numCharBounds; i++) {
            Bounds* b = charBounds[i];
            std::int32_t gy = b->y + ay;
            if (gy >= stopY) break;
            if (gy + b->h <= r->y) continue; // above the visible part
            charGlyphs[i]->draw(target, b->x + ax, gy, r->x, r->y, r->w, r->h, col);
        }
        p->free();
    }
    area->free();
    r->free();
}
