// The nine-patch stretcher: stretch column and row from file names, the nine parts, painting
// pixel by pixel against the nine-patch rule, clips and pixel properties.

#include <memory>

#include "PaintersTestSupport.h"
#include "painters/PaStretcher.h"

using namespace paintertest;
using Osp::Base::String;

namespace {

// Checks the painter that enlarges an image by repeating one column and one row while the corners
// keep their size. The stretch column and row come from the file name or the constructor, and with
// the painter's rectangle they fix nine parts. Those parts are checked as rectangles, and the
// painted result is compared with ninePatch(), which works out each pixel without using them.
// Further tests cover the smallest size, pixel properties and images that cannot be drawn.
class PaStretcherTest : public PainterTest {};

struct NameCase {
    const char* path;
    std::int32_t w, h;   // size of a PNG made under that path; 0: the shipped file
    std::int32_t sc, sr; // expected stretch column and row
};

TEST_F(PaStretcherTest, StretchColumnAndRowFromTheFileName) {
    // The name must hold exactly two numbers, both inside the image. Otherwise half the size,
    // rounded down, is used: 33 by 20 gives 16 and 10, and so does 33 by 21. The absent file names
    // 1 and 1, but its image is empty, so the result is 0 and 0.
    const NameCase cases[] = {
        {"/Res/menu_bg_x16y16.png", 0, 0, 16, 16},
        {"/Res/footer_bg_x0y15.png", 0, 0, 0, 15},
        {"/Res/focus_bar_x5y5.png", 0, 0, 5, 5},
        {"/Res/made/bar_x40y5.png", 33, 20, 16, 10},  // column outside: the middle
        {"/Res/made/bar_x3y20.png", 33, 20, 16, 10},  // row one past the last
        {"/Res/made/bar_x32y19.png", 33, 20, 32, 19}, // the last column and row
        {"/Res/made/bar_x-1y2.png", 33, 20, 16, 10},  // negative
        {"/Res/made/bar_x1y2z3.png", 33, 20, 16, 10}, // three numbers
        {"/Res/made/bar.png", 33, 21, 16, 10},        // none
        {"/Res/made/bar_y7.png", 33, 21, 16, 10},     // one
        {"/Res/absent_x1y1.png", 0, 0, 0, 0},         // no file: an empty image
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.w > 0) makePng(std::string(c.path).substr(5), c.w, c.h);
        PaStretcher ps;
        ps.set(c.path, true, false);
        EXPECT_EQ(ps.getStretchColumn(), c.sc);
        EXPECT_EQ(ps.getStretchRow(), c.sr);
        AppImage* img = Res::getImage(ps.getImage());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(ps.getWidth(), img->w); // a new painter takes the image size
        EXPECT_EQ(ps.getHeight(), img->h);
    }
}

struct Rect {
    std::int32_t x, y, w, h;
};

void expectRect(Bounds* b, Rect r, const char* what) {
    EXPECT_EQ(b->x, r.x) << what;
    EXPECT_EQ(b->y, r.y) << what;
    EXPECT_EQ(b->w, r.w) << what;
    EXPECT_EQ(b->h, r.h) << what;
}

TEST_F(PaStretcherTest, NineParts) {
    std::int32_t id = addImage(new AppImage(33, 33, 0xFFFFFFFF));
    PaStretcher ps(id, 16, 16, 220, 120);
    Bounds::setPos(&ps, 10, 20);
    // Column 16 of 33 leaves 16 columns on its left and 33 - 1 - 16 = 16 on its right. The middle
    // gets 220 - 32 = 188 columns and 120 - 32 = 88 rows, so with the painter at 10, 20 the right
    // part starts at 26 + 188 = 214 and the bottom at 36 + 88 = 124.
    const Rect expected[PaStretcher::PART_COUNT] = {
        {10, 20, 16, 16},  {26, 20, 188, 16},  {214, 20, 16, 16},  // top left, top, top right
        {10, 36, 16, 88},  {26, 36, 188, 88},  {214, 36, 16, 88},  // left, centre, right
        {10, 124, 16, 16}, {26, 124, 188, 16}, {214, 124, 16, 16}, // bottom row
    };
    const char* names[] = {"tl", "t", "tr", "l", "c", "r", "bl", "b", "br"};
    for (int i = 0; i < PaStretcher::PART_COUNT; i++)
        expectRect(ps.getSubBounds(static_cast<PaStretcher::Part>(i)), expected[i], names[i]);

    // The parts agree with placing them by anchors against the painter's rectangle.
    Bounds probe(0, 0, 16, 16);
    // Puts the probe's bottom right corner on the painter's: 10 + 220 - 16 = 214 and 20 + 120 - 16
    // = 124, the same corner as in the table.
    Bounds::setPos(&probe, Bounds::BOTTOM | Bounds::RIGHT, &ps, Bounds::BOTTOM | Bounds::RIGHT, 0, 0);
    expectRect(ps.getSubBounds(PaStretcher::BOTTOM_RIGHT), {probe.x, probe.y, 16, 16}, "anchored");
}

TEST_F(PaStretcherTest, SizeIsNeverBelowTheImage) {
    std::int32_t id = addImage(new AppImage(33, 33, 0xFFFFFFFF));
    // Each direction is limited on its own: the width 10 is raised to 33, the height 50 stays.
    PaStretcher ps(id, 16, 16, 10, 50);
    EXPECT_EQ(ps.getWidth(), 33);
    EXPECT_EQ(ps.getHeight(), 50);
    Bounds small(1, 2, 20, 20);
    // False means that the size had to be raised; the new position is taken all the same.
    EXPECT_FALSE(ps.setBounds(&small));
    EXPECT_EQ(ps.getX(), 1);
    EXPECT_EQ(ps.getY(), 2);
    EXPECT_EQ(ps.getWidth(), 33);
    EXPECT_EQ(ps.getHeight(), 33);
    Bounds big(3, 4, 40, 60);
    EXPECT_TRUE(ps.setBounds(&big));
    EXPECT_EQ(ps.getWidth(), 40);
    // The place is 3 + 16 and 4 + 16, the size 40 - 32 and 60 - 32.
    expectRect(ps.getSubBounds(PaStretcher::CENTRE), {19, 20, 8, 28}, "centre");

    PaStretcher none;
    // Without an image the size stays 0 by 0, so only bounds of that size are accepted, though the
    // position still changes.
    EXPECT_FALSE(none.setBounds(&big));
    EXPECT_EQ(none.getWidth(), 0);
    EXPECT_EQ(none.getHeight(), 0);
    EXPECT_EQ(none.getX(), 3);
    Bounds zero(5, 6, 0, 0);
    EXPECT_TRUE(none.setBounds(&zero));
}

// The pixel of an iw x ih image with stretch column sc and row sr that the nine-patch rule shows
// at (x, y) of a W x H painter.
std::uint32_t ninePatch(AppImage* img, std::int32_t sc, std::int32_t sr, std::int32_t W, std::int32_t H, std::int32_t x,
                        std::int32_t y) {
    // Maps a painter coordinate to an image coordinate in one direction; total must not be below
    // size. With s 16, size 33 and total 220, 0 to 15 stay as they are, 16 to 203 all give 16, and
    // 204 gives 204 - 187 = 17, up to 219, which gives 32.
    auto map = [](std::int32_t v, std::int32_t s, std::int32_t size, std::int32_t total) {
        if (v < s) return v;
        if (v < total - (size - 1 - s)) return s;
        return v - (total - size);
    };
    return img->get(map(x, sc, img->w, W), map(y, sr, img->h, H));
}

struct PaintCase {
    const char* name;
    std::int32_t sc, sr;
    std::int32_t px, py, W, H; // painter rectangle
    std::int32_t offX, offY;
    std::int32_t cx, cy, cw, ch; // clip
};

TEST_F(PaStretcherTest, PaintsTheNinePatchRuleInsideClipAndTarget) {
    const std::int32_t TW = 240, TH = 160;
    // Stretch columns and rows at the image's edge leave the parts beyond them empty: with column
    // 0 nothing lies to the left, with row 32 of 33 nothing below.
    const PaintCase cases[] = {
        {"33 x 33 at 220 x 120", 16, 16, 10, 20, 220, 120, 0, 0, 0, 0, TW, TH},
        {"at the image size", 16, 16, 0, 0, 33, 33, 0, 0, 0, 0, TW, TH},
        {"offset", 16, 16, 10, 20, 100, 50, 5, -3, 0, 0, TW, TH},
        {"stretch column 0, row at the bottom", 0, 32, 0, 0, 60, 50, 0, 0, 0, 0, TW, TH},
        {"last column, row 0", 32, 0, 4, 4, 60, 50, 0, 0, 0, 0, TW, TH},
        {"partly outside the target", 16, 16, -10, -12, 100, 60, 0, 0, 0, 0, TW, TH},
        {"clip partly outside the target", 16, 16, 180, 100, 100, 100, 0, 0, 200, -20, 100, 150},
        {"clip across a corner and the edges", 16, 16, 10, 20, 220, 120, 0, 0, 20, 30, 30, 120},
        {"clip inside the centre", 16, 16, 10, 20, 220, 120, 0, 0, 50, 50, 10, 10},
        {"clip misses", 16, 16, 10, 20, 50, 50, 0, 0, 100, 100, 10, 10},
    };
    std::int32_t id = addImage(patterned(33, 33));
    AppImage* img = Res::getImage(id);
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // W and H are never below the image's 33, so the painter keeps them unchanged and the
        // model may use them directly.
        PaStretcher ps(id, c.sc, c.sr, c.W, c.H);
        Bounds::setPos(&ps, c.px, c.py);
        AppImage target(TW, TH, 0x11223344);
        Bounds clip(c.cx, c.cy, c.cw, c.ch);
        ps.paintOn(&target, c.offX, c.offY, &clip, nullptr);
        std::int32_t X = c.px + c.offX, Y = c.py + c.offY;
        for (std::int32_t y = 0; y < TH; y++)
            for (std::int32_t x = 0; x < TW; x++) {
                bool visible = x >= c.cx && x < c.cx + c.cw && y >= c.cy && y < c.cy + c.ch && x >= X && x < X + c.W &&
                               y >= Y && y < Y + c.H;
                std::uint32_t expected = visible ? ninePatch(img, c.sc, c.sr, c.W, c.H, x - X, y - Y) : 0x11223344u;
                // ASSERT stops at the first wrong pixel; otherwise a misplaced part could report
                // up to 38400 of them.
                ASSERT_EQ(target.get(x, y), expected) << "at " << x << ", " << y;
            }
        // The parts describe the unmoved rectangle again.
        EXPECT_EQ(ps.getSubBounds(PaStretcher::TOP_LEFT)->x, c.px);
        EXPECT_EQ(ps.getSubBounds(PaStretcher::TOP_LEFT)->y, c.py);
        EXPECT_EQ(ps.getX(), c.px);
    }
}

TEST_F(PaStretcherTest, FooterStretchesItsFirstColumn) {
    PaStretcher ps;
    ps.set("/Res/footer_bg_x0y15.png", true, false);
    AppImage* img = Res::getImage(ps.getImage());
    ASSERT_EQ(img->w, 240);
    ASSERT_EQ(img->h, 32);
    Bounds::setSize(&ps, 300, 40);
    EXPECT_EQ(ps.getSubBounds(PaStretcher::TOP_LEFT)->w, 0);
    EXPECT_EQ(ps.getSubBounds(PaStretcher::LEFT)->w, 0);
    // Column 0 leaves 239 columns for the right part, so the stretched one fills 300 - 239 = 61,
    // from 0 to 60.
    EXPECT_EQ(ps.getSubBounds(PaStretcher::TOP)->w, 300 + 1 - 240);
    AppImage target(300, 40, 0x00000000);
    Bounds clip(0, 0, 300, 40);
    ps.paintOn(&target, 0, 0, &clip, nullptr);
    for (std::int32_t y = 0; y < 40; y++)
        for (std::int32_t x = 0; x < 300; x++)
            ASSERT_EQ(target.get(x, y), ninePatch(img, 0, 15, 300, 40, x, y)) << x << ", " << y;
    EXPECT_EQ(target.get(60, 0), img->get(0, 0)); // column 0 repeated up to the right part
    EXPECT_EQ(target.get(61, 0), img->get(1, 0));
}

TEST_F(PaStretcherTest, PropertiesReachEveryPart) {
    std::int32_t id = addImage(new AppImage(11, 11, 0xFFFFFFFF));
    PaStretcher ps(id, 5, 5, 40, 30);
    ps.setPixProps(new PixProps(256, 256, 128));
    PixProps given(256, 256, 128);
    AppImage target(40, 30, 0x00000000);
    Bounds clip(0, 0, 40, 30);
    ps.paintOn(&target, 0, 0, &clip, &given);
    // Half of half leaves 255 * 64 / 256 = 63, or 3F, in every channel. One uniform value also
    // shows that the nine parts neither overlap, which would blend a pixel twice, nor leave a gap,
    // which would stay 0.
    for (std::int32_t i = 0; i < 40 * 30; i++) ASSERT_EQ(target.pixels[i], 0x3F3F3F3Fu) << i;
    EXPECT_EQ(ps.getPixProps()->opacity, 128);
}

TEST_F(PaStretcherTest, NothingWithoutAUsableImage) {
    std::int32_t id = addImage(new AppImage(11, 11, 0xFFFFFFFF));
    AppImage target(40, 30, 0x11223344);
    // One snapshot serves the whole test, since no paint call in it may change the target.
    AppImage before(&target);
    Bounds clip(0, 0, 40, 30);
    PaStretcher none;
    none.paintOn(&target, 0, 0, &clip, nullptr);
    // A stretch column or row outside the image has no pixel to repeat.
    PaStretcher outside(id, 11, 5, 30, 30);
    outside.paintOn(&target, 0, 0, &clip, nullptr);
    PaStretcher negative(id, 5, -1, 30, 30);
    negative.paintOn(&target, 0, 0, &clip, nullptr);
    EXPECT_EQ(changedPixels(&target, &before), 0);
    // An image that failed to load (missing or damaged file) is empty.
    std::ofstream(resDir() / "damaged_x1y1.png", std::ios::binary) << "\x89PNG\r\n\x1a\n-cut-short";
    for (const char* path : {"/Res/absent_x1y1.png", "/Res/damaged_x1y1.png"}) {
        SCOPED_TRACE(path);
        PaStretcher failed;
        failed.set(path, true, false);
        EXPECT_EQ(failed.getWidth(), 0);
        failed.paintOn(&target, 0, 0, &clip, nullptr);
        EXPECT_EQ(changedPixels(&target, &before), 0);
    }
}

TEST_F(PaStretcherTest, Text) {
    std::int32_t id = addImage(new AppImage(11, 11, 0xFFFFFFFF));
    PaStretcher ps(id, 5, 4);
    String* text = ps.toString();
    EXPECT_TRUE(text->StartsWith("PaStretcher 0x"));
    EXPECT_TRUE(text->Contains(", stretchColumn = 5, stretchRow = 4, Bounds 0x"));
    // No properties were set, so the text must leave them out altogether.
    EXPECT_FALSE(text->Contains("PixProps"));
    delete text;
}

} // namespace
