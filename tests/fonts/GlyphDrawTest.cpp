// Drawing glyphs and strings into an image: coverage blending, placement and clipping.

#include <gtest/gtest.h>

#include <memory>

#include "FontTestUtil.h"
#include "pixels/AppImage.h"

using namespace fonttest;
using Osp::Base::String;

namespace {

// The number of pixels in which two images of the same size differ.
int differences(AppImage& a, AppImage& b) {
    int n = 0;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) n += a.get(x, y) != b.get(x, y);
    return n;
}

// Pixels of img that differ from the background colour, as "x,y" in reading order.
std::vector<std::pair<int, int>> inked(AppImage& img, std::uint32_t background) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            if (img.get(x, y) != background) out.emplace_back(x, y);
    return out;
}

// 'I': a 2 x 8 bar standing on the baseline one column right of the pen; 'v': a 3 x 3 block
// with a descender row below the baseline; advances 4 and 5.
std::unique_ptr<BitMapFont> drawFont() {
    auto font = std::make_unique<BitMapFont>(nullptr, 1.0f, 14);
    font->addChar(makeSolid('I', 4, 1, -8, 2, 8));
    font->addChar(makeSolid('v', 5, 0, -2, 3, 3));
    font->addChar(new BitMapCharacter(' ', 3, 0, 0, 0, 0, nullptr));
    font->addChar(new BitMapCharacter('\n', 0, 0, 0, 0, 0, nullptr));
    return font;
}

} // namespace

TEST(GlyphDraw, CoverageBlendsTheColourOntoThePixel) {
    struct Case {
        std::uint32_t dst;
        int coverage;
        std::uint32_t argb;
        std::uint32_t expected;
    } cases[] = {
        {0xFF123456, 15, 0xFFFFFFFF, 0xFFFFFFFF}, // full coverage of an opaque colour replaces
        {0xFF123456, 0, 0xFFFFFFFF, 0xFF123456},  // coverage 0 leaves the pixel alone
        {0xFF000000, 7, 0xFFFFFFFF, 0xFF777777},  // k = 120: 255 * 120 >> 8 = 119
        {0xFFFFFFFF, 15, 0xA0000000, 0xFF5F5F5F}, // black at alpha 160 on white
        {0xFFFFFFFF, 1, 0xFF000000, 0xFFEEEEEE},  // k = 18: inv = 256 - 17 = 239
        {0x00000000, 15, 0x80402010, 0x80402010}, // onto transparency: the colour itself
        {0x00000000, 8, 0xFFFFFFFF, 0x88888888},  // k = 137: 255 * 137 >> 8 = 136
    };
    for (const Case& c : cases) {
        AppImage img(3, 3, c.dst);
        std::unique_ptr<BitMapCharacter> g(makeSolid('x', 1, 0, 0, 1, 1, c.coverage));
        g->draw(&img, 1, 1, c.argb);
        EXPECT_EQ(img.get(1, 1), c.expected) << std::hex << c.dst << " n=" << c.coverage;
        EXPECT_EQ(img.get(0, 0), c.dst);
        EXPECT_EQ(img.get(2, 2), c.dst);
    }
}

TEST(GlyphDraw, GlyphPixelsLandWhereTheirCoverageIs) {
    // A 5 x 3 glyph whose coverage is the pixel's own index (mod 16), drawn at (2, 1).
    std::unique_ptr<BitMapCharacter> g(makeGlyph('x', 6, 0, 0, 5, 3, [](int c, int r) { return c + 5 * r; }));
    AppImage img(9, 6, 0xFF000000);
    g->draw(&img, 2, 1, 0xFFFFFFFF);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 9; x++) {
            int n = (x >= 2 && x < 7 && y >= 1 && y < 4) ? (x - 2) + 5 * (y - 1) : 0;
            std::uint32_t v = n == 0 ? 0 : (255u * (17u * n + 1)) >> 8;
            EXPECT_EQ(img.get(x, y), 0xFF000000u | v << 16 | v << 8 | v) << x << "," << y;
        }
}

TEST(GlyphDraw, DrawingStaysInsideImageAndClip) {
    std::unique_ptr<BitMapCharacter> g(makeSolid('x', 6, 0, 0, 6, 6));
    struct Case {
        const char* what;
        int x, y;
        int cx, cy, cw, ch; // cw < 0: the unclipped form
        int expectedInk;
    } cases[] = {
        {"over the top-left corner", -3, -2, 0, 0, -1, -1, 3 * 4},
        {"over the bottom-right corner", 6, 5, 0, 0, -1, -1, 2 * 2},
        {"far outside", -1000000, 2000000000, 0, 0, -1, -1, 0},
        {"at the ends of the coordinate range", 2147483647, -2147483647 - 1, 0, 0, -1, -1, 0},
        {"clip inside the glyph", 1, 1, 2, 3, 2, 2, 4},
        {"clip beyond the image", 4, 4, -50, -50, 1000, 1000, 4 * 3},
        {"empty clip", 1, 1, 2, 2, 0, 5, 0},
        {"clip with extreme size", 1, 1, 2147483647, 0, 2147483647, 2147483647, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppImage img(8, 7, 0xFF000000);
        if (c.cw < 0) {
            g->draw(&img, c.x, c.y, 0xFFFFFFFF);
        } else {
            g->draw(&img, c.x, c.y, c.cx, c.cy, c.cw, c.ch, 0xFFFFFFFF);
        }
        auto ink = inked(img, 0xFF000000);
        EXPECT_EQ(static_cast<int>(ink.size()), c.expectedInk);
        for (auto [x, y] : ink) {
            EXPECT_TRUE(x >= c.x && y >= c.y && x < c.x + 6 && y < c.y + 6);
            if (c.cw >= 0) {
                EXPECT_TRUE(x >= c.cx && y >= c.cy && x < c.cx + c.cw && y < c.cy + c.ch);
            }
        }
    }
}

TEST(GlyphDraw, StringSitsOnTheBaselineFromItsLeftPixel) {
    auto font = drawFont();
    ASSERT_EQ(font->getMaxAbove(), 10); // the initial 10 x 10 box
    AppImage img(30, 16, 0xFF000000);
    String s("Iv");
    font->drawString(&s, &img, 2, 3, 0xFFFFFFFF);
    // The first glyph's ofsX is cancelled: 'I' covers x 2..3; 'v' starts at the pen 1 + 4 = 5
    // -> pen 2 - 1 + 4 = 5. Baseline at y 3 + 10 = 13: 'I' covers rows 5..12, 'v' rows 11..13.
    std::vector<std::pair<int, int>> expected;
    for (int y = 5; y <= 13; y++)
        for (int x = 0; x < 30; x++)
            if (((x == 2 || x == 3) && y <= 12) || (x >= 5 && x <= 7 && y >= 11)) expected.emplace_back(x, y);
    EXPECT_EQ(inked(img, 0xFF000000), expected);
}

TEST(GlyphDraw, MissingCharactersShowAsTheBox) {
    auto font = drawFont(); // the box is 3 x 3 (the space's width)
    AppImage img(12, 14, 0xFF000000);
    String s(u"\u20ac");
    font->drawString(&s, &img, 1, 0, 0xFFFFFFFF);
    // Box on the baseline (row 10): rows 7..9, columns 1..3, hollow centre.
    std::vector<std::pair<int, int>> expected = {{1, 7}, {2, 7}, {3, 7}, {1, 8}, {3, 8}, {1, 9}, {2, 9}, {3, 9}};
    EXPECT_EQ(inked(img, 0xFF000000), expected);
}

TEST(GlyphDraw, LineFeedKeepsTheTextOnOneLine) {
    auto font = drawFont();
    AppImage a(30, 16, 0), b(30, 16, 0);
    String withFeed("I\nv"), without("Iv");
    font->drawString(&withFeed, &a, 2, 0, 0xFFFFFFFF);
    font->drawString(&without, &b, 2, 0, 0xFFFFFFFF);
    EXPECT_EQ(differences(a, b), 0);
    EXPECT_FALSE(inked(a, 0).empty());
}

TEST(GlyphDraw, ClippedStringMatchesTheUnclippedInsideTheClip) {
    auto font = drawFont();
    String s("I vIv");
    const int x = 3, y = 2;
    int width = font->getStringWidth(&s);
    int height = font->getMaxHeight();
    AppImage full(40, 20, 0xFF102030);
    font->drawString(&s, &full, x, y, 0xFFFFFFFF);
    struct Case {
        const char* what;
        int cx, cy, cw, ch;
    } cases[] = {
        {"covering the text box", x, y, width, height},
        {"covering the image", 0, 0, 40, 20},
        {"left half", 0, 0, x + width / 2, 20},
        {"a band through the middle", 0, y + 6, 40, 3},
        {"inside one glyph", x + 8, y + 5, 2, 2},
        {"touching the right edge only", x + width, 0, 10, 20},
        {"touching the bottom only", 0, y + height, 40, 5},
        {"above the box", 0, 0, 40, y},
        {"empty", x + 1, y + 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppImage clipped(40, 20, 0xFF102030);
        font->drawString(&s, &clipped, x, y, c.cx, c.cy, c.cw, c.ch, 0xFFFFFFFF);
        for (int py = 0; py < 20; py++)
            for (int px = 0; px < 40; px++) {
                bool inside = px >= c.cx && py >= c.cy && px < c.cx + c.cw && py < c.cy + c.ch;
                EXPECT_EQ(clipped.get(px, py), inside ? full.get(px, py) : 0xFF102030u) << px << "," << py;
            }
    }
}

TEST(GlyphDraw, NothingToDrawIsHarmless) {
    auto font = drawFont();
    AppImage img(5, 5, 0xFF000000);
    String empty;
    font->drawString(nullptr, &img, 0, 0, 0xFFFFFFFF);
    font->drawString(&empty, &img, 0, 0, 0xFFFFFFFF);
    font->drawString(&empty, &img, 0, 0, 0, 0, 5, 5, 0xFFFFFFFF);
    String s("I");
    font->drawString(&s, nullptr, 0, 0, 0xFFFFFFFF);
    AppImage none;
    font->drawString(&s, &none, 0, 0, 0xFFFFFFFF);
    font->getChar('I')->draw(&none, 0, 0, 0xFFFFFFFF);
    EXPECT_TRUE(inked(img, 0xFF000000).empty());
}
