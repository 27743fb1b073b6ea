// The text painters: layout of the text area (wrapping, cutting, line feeds, alignment), the
// label's measuring, and painting both inside their rectangle, the clip and the target. The
// test font has exact metrics (see PaintersTestSupport.h); the shipped font is tried as well.

#include <memory>
#include <vector>

#include "PaintersTestSupport.h"
#include "fmk/Vector.h"
#include "painters/PaTextArea.h"
#include "painters/PaTextLabel.h"

using namespace paintertest;
using Osp::Base::String;

namespace {

// Holds plain numbers copied out of a Bounds, so that whole lists of boxes compare with one
// EXPECT_EQ and a later layout of the area cannot change what was recorded.
struct Box {
    std::int32_t x, y, w, h;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// GoogleTest prints a Box through this operator, so a failed comparison of two box lists shows
// coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

// A letter's box at pen position x on the row whose top is rowTop.
Box letter(std::int32_t x, std::int32_t rowTop) { return {x, rowTop + GLYPH_TOP, GLYPH_W, GLYPH_H}; }

// Each test gets its own registration of the test font, because the base fixture brings the
// registry up before the test and down after it. An id kept from one test means nothing in the
// next.
class PaTextTest : public PainterTest {
protected:
    // The base set-up must come first: it points the resource root at the temporary folder with
    // test.bmf and starts Res, which testFont() needs.
    void SetUp() override {
        PainterTest::SetUp();
        font = testFont();
    }

    // A laid-out area of width w (height 100) for text.
    std::unique_ptr<PaTextArea> area(const char* text, std::int32_t w, std::int32_t align = Bounds::LEFT) {
        auto a = std::make_unique<PaTextArea>();
        a->set(Res::addStr(text), font, 0xFFFFFFFF, align, 0, 0, w, 100);
        return a;
    }

    // Boxes come in text order and only for characters with pixels. Spaces and line feeds take no
    // index, so in "ab cd" the letter "c" is box 2.
    static std::vector<Box> boxes(PaTextArea* a) {
        std::vector<Box> v;
        for (std::int32_t i = 0; i < a->getNumCharBounds(); i++) {
            Bounds* b = a->getCharBounds(i);
            v.push_back({b->x, b->y, b->w, b->h});
        }
        return v;
    }

    // The first box index of every row.
    static std::vector<std::int32_t> rows(PaTextArea* a) {
        // Each entry is an index into the list from boxes(), not a position in the string. A row
        // ends where the next one starts, the last row at getNumCharBounds().
        std::vector<std::int32_t> v;
        for (std::int32_t r = 0; r < a->getNumRows(); r++) v.push_back(a->getRowStart(r));
        return v;
    }

    std::int32_t font = Res::Null;
};

// One text laid out left-aligned at the given width, with the boxes and row starts it must give.
// An empty rows list means that the text makes no row at all.
struct LayoutCase {
    const char* name;
    const char* text;
    std::int32_t width;
    std::vector<Box> boxes;
    std::vector<std::int32_t> rows;
};

// A row takes a letter while its right edge, not its advance, stays within the width. With "go on"
// the "n" starts at 6 + 6 + 3 + 6 = 21 and ends at 26, so it fits in 26 but wraps at 22. A word
// with no space before it is cut at the letter that would stick out, and a glyph wider than the
// row gets a row to itself. An empty line moves the next row down by one line height but adds no
// entry to rows. The first glyph's ofsX is dropped: "i" sits at 0 and the "a" after it at 3 - 1 =
// 2.
TEST_F(PaTextTest, Layout) {
    const std::int32_t L = LINE_HEIGHT;
    const LayoutCase cases[] = {
        {"width below 20 counts as 20", "abcd", 5, {letter(0, 0), letter(6, 0), letter(12, 0), letter(0, L)}, {0, 3}},
        {"wrap after go",
         "go on",
         22,
         {{0, GLYPH_TOP, GLYPH_W, GLYPH_H + 2}, letter(6, 0), letter(0, L), letter(6, L)},
         {0, 2}},
        {"a run of spaces is one break",
         "go  on",
         22,
         {{0, GLYPH_TOP, GLYPH_W, GLYPH_H + 2}, letter(6, 0), letter(0, L), letter(6, L)},
         {0, 2}},
        {"fits exactly",
         "go on",
         26,
         {{0, GLYPH_TOP, GLYPH_W, GLYPH_H + 2}, letter(6, 0), letter(15, 0), letter(21, 0)},
         {0}},
        {"long word cut",
         "abcdefhj",
         30,
         {letter(0, 0), letter(6, 0), letter(12, 0), letter(18, 0), letter(24, 0), letter(0, L), letter(6, L),
          letter(12, L)},
         {0, 5}},
        {"wrap at the last space",
         "ab cd ef",
         40,
         {letter(0, 0), letter(6, 0), letter(15, 0), letter(21, 0), letter(0, L), letter(6, L)},
         {0, 4}},
        {"glyph wider than the row", "WaW", 20, {{0, 3, 25, 7}, letter(0, L), {0, 2 * L + 3, 25, 7}}, {0, 1, 2}},
        {"empty line", "A\n\nB", 40, {letter(0, 0), letter(0, 2 * L)}, {0, 1}},
        {"leading line feed", "\nA", 40, {letter(0, L)}, {0}},
        {"spaces after a line feed", "A\n  B", 40, {letter(0, 0), letter(0, L)}, {0, 1}},
        {"trailing spaces and line feeds", "A  \n\n ", 40, {letter(0, 0)}, {0}},
        {"offset glyph first", "ia", 40, {{0, 3, 1, 7}, letter(2, 0)}, {0}},
        {"only spaces", "   ", 40, {}, {}},
        {"empty", "", 40, {}, {}},
        {"missing character as a box", "a\x01", 40, {letter(0, 0), {6, 7, 3, 3}}, {0}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = area(c.text, c.width);
        // The area reports the raised width too, so the case of width 5 must read 20 here.
        EXPECT_EQ(a->getWidth(), c.width < PaTextArea::MIN_WIDTH ? PaTextArea::MIN_WIDTH : c.width);
        EXPECT_EQ(boxes(a.get()), c.boxes);
        EXPECT_EQ(rows(a.get()), c.rows);
    }
}

// The height runs from the top of the area to the lowest pixel of the last row that has boxes, not
// to a multiple of the line height. "A" gives 3 + 7 = 10, and "A\n\nB" gives 20 + 10 = 30 because
// the empty line still counts above "B".
TEST_F(PaTextTest, TextHeight) {
    EXPECT_EQ(PaTextArea().getTextHeight(), 0);
    EXPECT_EQ(area("", 40)->getTextHeight(), 0);
    EXPECT_EQ(area("  \n ", 40)->getTextHeight(), 0);
    EXPECT_EQ(area("A", 40)->getTextHeight(), GLYPH_TOP + GLYPH_H);
    EXPECT_EQ(area("A\n\n", 40)->getTextHeight(), GLYPH_TOP + GLYPH_H);  // trailing line feeds add nothing
    EXPECT_EQ(area("ag", 40)->getTextHeight(), GLYPH_TOP + GLYPH_H + 2); // the lowest pixel of the row
    EXPECT_EQ(area("A\n\nB", 40)->getTextHeight(), 2 * LINE_HEIGHT + GLYPH_TOP + GLYPH_H);
    // A no-break space has no pixels: its row has no boxes, the row above counts.
    EXPECT_EQ(area("A\n\xC2\xA0", 40)->getTextHeight(), GLYPH_TOP + GLYPH_H);

    // Without a text or without a font there is nothing to lay out. The area must then report no
    // rows rather than fail or keep old ones.
    PaTextArea nullText;
    nullText.set(Res::Null, font, 0xFFFFFFFF, Bounds::LEFT, 0, 0, 50, 20);
    EXPECT_EQ(nullText.getNumRows(), 0);
    EXPECT_EQ(nullText.getTextHeight(), 0);
    PaTextArea nullFont;
    nullFont.set(Res::addStr("abc"), Res::Null, 0xFFFFFFFF, Bounds::LEFT, 0, 0, 50, 20);
    EXPECT_EQ(nullFont.getNumRows(), 0);
}

struct AlignCase {
    std::int32_t align;
    std::int32_t width;
    std::vector<std::int32_t> xs; // the boxes' x
};

// Each row is shifted as a whole by its own ink width, so the distances between its letters stay
// as laid out. "abc" is 12 + 5 = 17 wide: centred in 20 it moves by 2, right-aligned by 3. The
// unknown value 99 is still returned by getTextAlign().
TEST_F(PaTextTest, Alignment) {
    // Rows "abc" (17 wide) and "de" (11 wide).
    const AlignCase cases[] = {
        {Bounds::LEFT, 20, {0, 6, 12, 0, 6}},
        {Bounds::CENTER, 20, {2, 8, 14, 5, 11}}, // (21 - 17) >> 1, (21 - 11) >> 1
        {Bounds::CENTER, 21, {2, 8, 14, 5, 11}}, // (22 - 17) >> 1, (22 - 11) >> 1
        {Bounds::RIGHT, 20, {3, 9, 15, 9, 15}},  // last pixel column 19
        {99, 20, {0, 6, 12, 0, 6}},              // unknown: as laid out
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.align << " in " << c.width);
        auto a = area("abc de", c.width, c.align);
        ASSERT_EQ(a->getNumRows(), 2);
        std::vector<std::int32_t> xs;
        for (const Box& b : boxes(a.get())) xs.push_back(b.x);
        EXPECT_EQ(xs, c.xs);
        // The shift must not add up. If it were applied on top of the present one, the
        // right-aligned "abc" would go from 3 to 6.
        a->setTextAlign(c.align); // the same again changes nothing
        xs.clear();
        for (const Box& b : boxes(a.get())) xs.push_back(b.x);
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(a->getTextAlign(), c.align);
    }
    // Going back to the left must undo the earlier shift in both rows; box 3 is the "d" that
    // starts the second row.
    auto a = area("abc de", 20, Bounds::RIGHT);
    a->setTextAlign(Bounds::LEFT);
    EXPECT_EQ(a->getCharBounds(0)->x, 0);
    EXPECT_EQ(a->getCharBounds(3)->x, 0);
    // Rows without boxes are left alone; the others still align.
    auto b = area("\xC2\xA0\nab", 40, Bounds::RIGHT);
    // The no-break space makes a row, unlike an empty line, but has no box to align by. Box 1 is
    // therefore the "b" of the second row, whose right edge must meet the width of 40.
    ASSERT_EQ(b->getNumRows(), 2);
    EXPECT_EQ(b->getCharBounds(1)->x + GLYPH_W, 40);
}

// One area is taken through its setters in turn, each step building on the state the last one
// left. Changes of width, font or text lay the text out again, while moving and scrolling keep the
// rows.
TEST_F(PaTextTest, NewLayoutOnEveryChange) {
    std::int32_t text = Res::addStr("abc de");
    PaTextArea a;
    // The message box sequence: size, colour, alignment, font, text, then as high as the text.
    Bounds::setSize(&a, 40, 100);
    a.setArgb(0xFFFFFFFF);
    a.setTextAlign(Bounds::CENTER);
    a.setFont(font);
    a.setText(text);
    EXPECT_EQ(a.getNumRows(), 1);
    // The height can only be taken once font and text are set, since getTextHeight() reads the
    // finished layout. Setting it must leave the centring as it was.
    Bounds::setSize(&a, 40, a.getTextHeight());
    EXPECT_EQ(a.getHeight(), GLYPH_TOP + GLYPH_H);
    EXPECT_EQ(a.getCharBounds(0)->x, (41 - 33) >> 1);

    a.setWidth(20); // two rows, still centred
    EXPECT_EQ(a.getNumRows(), 2);
    EXPECT_EQ(a.getCharBounds(3)->x, 5);

    // The minimum width holds for the wrapping only: the rectangle really becomes 10 wide, while
    // the two rows stay as they were for 20.
    Bounds narrow(3, 4, 10, 30);
    EXPECT_TRUE(a.setBounds(&narrow)); // laid out for 20, rectangle taken as given
    EXPECT_EQ(a.getWidth(), 10);
    EXPECT_EQ(a.getX(), 3);
    EXPECT_EQ(a.getNumRows(), 2);

    a.setPos(7, 8); // no new layout
    a.setOffsetY(4);
    EXPECT_EQ(a.getOffsetY(), 4);
    EXPECT_EQ(a.getNumRows(), 2);

    // Replacing the string keeps its id, so the area learns of the new text only through
    // refresh(). That also lifts the width from 10 to the minimum of 20, at which "abcdefgh" is
    // cut after every third letter.
    Res::replaceStr(text, new String("abcdefgh ij")); // a language change
    a.refresh();
    EXPECT_EQ(a.getWidth(), 20);
    EXPECT_EQ(a.getX(), 7);
    EXPECT_EQ(a.getNumRows(), 4); // abc, def, gh, ij
    EXPECT_EQ(a.getText(), text);
    EXPECT_EQ(a.getFntId(), font);

    a.set(Res::Null, font, 50);
    EXPECT_EQ(a.getNumRows(), 0);
    EXPECT_EQ(a.getNumCharBounds(), 0);
}

// The two append calls differ in ownership: character boxes are the area's own objects, row boxes
// are handed over to the caller.
TEST_F(PaTextTest, BoxesAndRowsForOthers) {
    auto a = area("ab cd\nag", 40);
    Vector chars;
    a->appendCharBounds(&chars);
    EXPECT_EQ(chars.size(), 6);
    // The same pointer is expected, not an equal copy, so the entries must not be freed here.
    EXPECT_EQ(chars.elementAt(2), a->getCharBounds(2));
    Vector rowsV;
    a->appendRowBounds(&rowsV);
    ASSERT_EQ(rowsV.size(), 2);
    // A row's box encloses the pixels of its letters. "ab cd" spans 0 to 26; "ag" is 9 high
    // because "g" reaches two rows lower than "a".
    auto* r0 = static_cast<Bounds*>(rowsV.elementAt(0));
    auto* r1 = static_cast<Bounds*>(rowsV.elementAt(1));
    EXPECT_EQ((Box{r0->x, r0->y, r0->w, r0->h}), (Box{0, 3, 26, 7}));
    EXPECT_EQ((Box{r1->x, r1->y, r1->w, r1->h}), (Box{0, 13, 11, 9}));
    // The row boxes belong to the caller, who gives them back with free().
    r0->free();
    r1->free();
}

// The lit pixels of an image that starts all transparent: every one must lie inside r.
::testing::AssertionResult litOnlyInside(AppImage* img, std::int32_t rx, std::int32_t ry, std::int32_t rw,
                                         std::int32_t rh, std::int32_t* count) {
    *count = 0;
    for (std::int32_t y = 0; y < img->h; y++)
        for (std::int32_t x = 0; x < img->w; x++) {
            // Any value other than 0 counts as lit, so the target must start fully transparent.
            // With an empty rectangle a single lit pixel fails, which is how the tests prove that
            // nothing was painted. The count is complete only on success.
            if (img->get(x, y) == 0) continue;
            (*count)++;
            if (x < rx || x >= rx + rw || y < ry || y >= ry + rh)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") lit";
        }
    return ::testing::AssertionSuccess();
}

TEST_F(PaTextTest, AreaPaintsInsideItselfTheClipAndTheTarget) {
    // Rows "ab", "cd", "ef" with tops 0, 10, 20 in an area 20 high at (5, 5).
    std::int32_t text = Res::addStr("ab\ncd\nef");
    PaTextArea a;
    a.set(text, font, 0xFFFFFFFF, Bounds::LEFT, 5, 5, 30, 20);
    Bounds screen(0, 0, 60, 60);
    std::int32_t n = 0;
    {
        AppImage target(60, 60, 0);
        a.paintOn(&target, 0, 0, &screen, nullptr);
        EXPECT_TRUE(litOnlyInside(&target, 5, 5, 30, 20, &n));
        EXPECT_EQ(n, 4 * GLYPH_W * GLYPH_H); // the third row lies below the area
        EXPECT_EQ(target.get(5, 5 + GLYPH_TOP), 0xFFFFFFFFu);
    }
    {
        AppImage target(60, 60, 0);
        // The offset is subtracted from the row tops: "cd" moves from 10 to 0 and "ef" from 20 to
        // 10, so again two rows of two letters show.
        a.setOffsetY(10); // scrolled: the first row leaves at the top, the third shows
        a.paintOn(&target, 0, 0, &screen, nullptr);
        EXPECT_TRUE(litOnlyInside(&target, 5, 5, 30, 20, &n));
        EXPECT_EQ(n, 4 * GLYPH_W * GLYPH_H);
        EXPECT_EQ(target.get(5, 5 + GLYPH_TOP), 0xFFFFFFFFu);      // "c"
        EXPECT_EQ(target.get(5, 5 + 10 + GLYPH_TOP), 0xFFFFFFFFu); // "e"
        a.setOffsetY(0);
    }
    {
        // The area partly outside the target and a clip partly outside it as well.
        AppImage target(20, 20, 0);
        // With the paint offset (1, 2) the area starts at (-2, -2) and ends at (28, 18). The clip
        // is in target coordinates and ends at x = 5, which leaves 5 x 18 pixels from the target's
        // corner.
        a.setPos(-3, -4);
        Bounds clip(-10, -10, 15, 100);
        a.paintOn(&target, 1, 2, &clip, nullptr);
        EXPECT_TRUE(litOnlyInside(&target, 0, 0, 5, 18, &n));
        EXPECT_GT(n, 0);
        a.setPos(5, 5);
    }
    {
        AppImage target(60, 60, 0);
        Bounds miss(40, 0, 20, 60);
        a.paintOn(&target, 0, 0, &miss, nullptr);
        EXPECT_TRUE(litOnlyInside(&target, 0, 0, 0, 0, &n));
    }
    {
        AppImage target(60, 60, 0);
        // The area's own properties and those passed to paintOn multiply. Each 128 halves, so 255
        // becomes 63, which is 0x3F in all four channels as the colours are premultiplied.
        a.setPixProps(new PixProps(256, 256, 128));
        PixProps half(256, 256, 128);
        a.paintOn(&target, 0, 0, &screen, &half);
        EXPECT_EQ(target.get(5, 5 + GLYPH_TOP), 0x3F3F3F3Fu);
    }
}

// The label's width is the ink width, without the last letter's spare advance: "ab" is 6 + 5 = 11,
// "abcd" 18 + 5 = 23. The height is the font's line height.
TEST_F(PaTextTest, LabelMeasuresItsString) {
    std::int32_t ab = Res::addStr("ab");
    PaTextLabel label(ab, font, 0xFFFFFFFF, 4, 6);
    EXPECT_EQ(label.getWidth(), 11);
    EXPECT_EQ(label.getHeight(), LINE_HEIGHT);
    EXPECT_EQ(label.getX(), 4);
    EXPECT_EQ(label.getStrId(), ab);
    EXPECT_EQ(label.getFntId(), font);
    EXPECT_EQ(label.getArgb(), 0xFFFFFFFFu);

    label.set(Res::Null); // nothing to draw; the size stays
    EXPECT_EQ(label.getWidth(), 11);
    EXPECT_EQ(label.getHeight(), LINE_HEIGHT);
    AppImage target(40, 40, 0);
    Bounds screen(0, 0, 40, 40);
    label.paintOn(&target, 0, 0, &screen, nullptr);
    std::int32_t n = 0;
    EXPECT_TRUE(litOnlyInside(&target, 0, 0, 0, 0, &n));

    // Only the position is taken from these bounds; their size of 0 x 0 must not replace the
    // measured one.
    Bounds at(9, 10, 0, 0);
    label.set(ab, &at);
    EXPECT_EQ(label.getX(), 9);
    EXPECT_EQ(label.getY(), 10);
    EXPECT_EQ(label.getWidth(), 11);

    // The label keeps its old measure until refresh() is called, so a caller that replaces strings
    // has to refresh every label that shows them.
    Res::replaceStr(ab, new String("abcd")); // a language change
    EXPECT_EQ(label.getWidth(), 11);
    label.refresh();
    EXPECT_EQ(label.getWidth(), 23);

    Bounds same(1, 2, 23, LINE_HEIGHT);
    EXPECT_TRUE(label.setBounds(&same));
    // A label cannot be resized: false says that the size asked for is not its own, yet the
    // position is taken all the same.
    Bounds other(3, 4, 5, 5);
    EXPECT_FALSE(label.setBounds(&other));
    EXPECT_EQ(label.getX(), 3);
    EXPECT_EQ(label.getWidth(), 23);

    label.set(Res::addStr("W"), Res::Null, 0xFF000000);
    EXPECT_EQ(label.getWidth(), 23); // no font: the size stays
    label.set(label.getStrId(), font, 0xFF000000);
    EXPECT_EQ(label.getWidth(), 25);
    label.setArgb(0xFF00FF00);
    label.setPos(0, 0);
    EXPECT_EQ(label.getArgb(), 0xFF00FF00u);
    EXPECT_EQ(label.getX(), 0);
}

// The label is cut to its own rectangle, the clip and the target. At y = 3 the "g" would fill rows
// 6 to 14, but the label ends before 13, so 7 of its 9 rows remain and both letters count 35
// pixels.
TEST_F(PaTextTest, LabelPaintsInsideItselfTheClipAndTheTarget) {
    // "g" reaches two rows below the line height: they are cut off.
    PaTextLabel label(Res::addStr("ga"), font, 0xFFFFFFFF, 2, 3);
    Bounds screen(0, 0, 30, 30);
    std::int32_t n = 0;
    {
        AppImage target(30, 30, 0);
        label.paintOn(&target, 0, 0, &screen, nullptr);
        EXPECT_TRUE(litOnlyInside(&target, 2, 3, 11, LINE_HEIGHT, &n));
        EXPECT_EQ(n, 2 * GLYPH_W * GLYPH_H);
        EXPECT_EQ(target.get(2, 3 + GLYPH_TOP), 0xFFFFFFFFu);
    }
    {
        AppImage target(30, 30, 0);
        // The label's rectangle moves to (-3, -3) and ends at (8, 7), so only that corner may be
        // lit.
        label.paintOn(&target, -5, -6, &screen, nullptr); // partly outside the target
        EXPECT_TRUE(litOnlyInside(&target, 0, 0, 8, 7, &n));
        EXPECT_GT(n, 0);
    }
    {
        AppImage target(30, 30, 0);
        // The clip ends at x = 5 and starts at y = 8, leaving columns 2 to 4 and rows 8 to 12. All
        // of them lie within the solid "g", hence exactly 15 pixels.
        Bounds clip(-5, 8, 10, 40);
        label.paintOn(&target, 0, 0, &clip, nullptr);
        EXPECT_TRUE(litOnlyInside(&target, 2, 8, 3, 5, &n));
        EXPECT_EQ(n, 3 * 5);
    }
    {
        AppImage target(30, 30, 0);
        Bounds miss(20, 0, 10, 30);
        label.paintOn(&target, 0, 0, &miss, nullptr);
        EXPECT_TRUE(litOnlyInside(&target, 0, 0, 0, 0, &n));
    }
    {
        AppImage target(30, 30, 0);
        PixProps half(256, 256, 128);
        label.paintOn(&target, 0, 0, &screen, &half);
        EXPECT_EQ(target.get(2, 3 + GLYPH_TOP), 0x7F7F7F7Fu);
    }
    // The caller owns the returned string and deletes it.
    String* text = label.toString();
    EXPECT_TRUE(text->StartsWith("PaTextLabel 0x"));
    EXPECT_TRUE(text->Contains(": ga, "));
    EXPECT_TRUE(text->Contains(", 0xFFFFFFFF, Bounds 0x"));
    delete text;
}

// Real glyph metrics are not known here, so the expectations come from the font itself or are
// lower limits.
TEST_F(PaTextTest, ShippedFont) {
    std::int32_t medium = Res::addFont(new String("/Res/bmf15.bmf"));
    BitMapFont* f = Res::getFont(medium);
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->getNumChars(), 90);

    std::int32_t options = Res::addStr("Options");
    PaTextLabel label(options, medium, 0xFFFFFFFF, 10, 20);
    EXPECT_EQ(label.getWidth(), f->getStringWidth(Res::getStr(options)));
    EXPECT_EQ(label.getHeight(), f->getLineHeight());
    AppImage target(240, 100, 0);
    Bounds screen(0, 0, 240, 100);
    label.paintOn(&target, 0, 0, &screen, nullptr);
    std::int32_t n = 0;
    EXPECT_TRUE(litOnlyInside(&target, 10, 20, label.getWidth(), label.getHeight(), &n));
    EXPECT_GT(n, 50);

    PaTextArea a;
    a.set(Res::addStr("The quick brown fox jumps over the lazy dog.\nPack my box with five dozen liquor jugs."), medium,
          0xFFFFFFFF, Bounds::RIGHT, 0, 0, 100, 200);
    EXPECT_GE(a.getNumRows(), 5);
    for (std::int32_t r = 0; r < a.getNumRows(); r++) {
        std::int32_t end = r + 1 < a.getNumRows() ? a.getRowStart(r + 1) : a.getNumCharBounds();
        // A row without boxes would make end - 1 point into the row before, or to -1 for the first
        // row.
        ASSERT_GT(end, a.getRowStart(r));
        Bounds* last = a.getCharBounds(end - 1);
        // Right alignment puts the last box's edge on the width of 100. The first box must not
        // start left of 0, which shows that no row was wrapped too wide.
        EXPECT_EQ(last->x + last->w, 100) << "row " << r;
        EXPECT_GE(a.getCharBounds(a.getRowStart(r))->x, 0) << "row " << r;
    }
    AppImage page(100, 200, 0);
    Bounds all(0, 0, 100, 200);
    a.paintOn(&page, 0, 0, &all, nullptr);
    EXPECT_TRUE(litOnlyInside(&page, 0, 0, 100, a.getTextHeight(), &n));
    EXPECT_GT(n, 300);
}

} // namespace
