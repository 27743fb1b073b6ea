// The glyph table and the measuring of text.

#include <gtest/gtest.h>

#include <memory>

#include "FontTestUtil.h"

using namespace fonttest;
using Osp::Base::String;

namespace {

// Glyphs with distinct metrics: 'A' (ofsX 1, w 6, adv 8), 'B' (ofsX -1, w 7, adv 7),
// 'g' with a descender, '.' small, a space of advance 3 and the line feed.
std::unique_ptr<BitMapFont> metricsFont() {
    auto font = std::make_unique<BitMapFont>(nullptr, 12.0f, 13);
    font->addChar(makeSolid('A', 8, 1, -9, 6, 9));
    font->addChar(makeSolid('B', 7, -1, -9, 7, 9));
    font->addChar(makeSolid('g', 6, 0, -6, 5, 9));
    font->addChar(makeSolid('.', 3, 1, -2, 1, 2));
    font->addChar(new BitMapCharacter(' ', 3, 0, 0, 0, 0, nullptr));
    font->addChar(new BitMapCharacter('\n', 0, 0, 0, 0, 0, nullptr));
    return font;
}

} // namespace

TEST(BitMapFont, LookupFindsOnlyPresentCodePoints) {
    auto font = metricsFont();
    BitMapCharacter* box = font->getMissingChar();
    struct Case {
        std::int32_t cp;
        bool present;
    } cases[] = {{'A', true},     {'B', true}, {'g', true},  {' ', true},
                 {'.', true},     {0, true},   {'!', false}, // between the space and '.'
                 {'C', false},                               // between 'B' and 'g'
                 {0x20AC, false},                            // above the highest
                 {-1, false},                                // below the lowest
                 {0x10041, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        BitMapCharacter* g = font->getChar(c.cp);
        EXPECT_EQ(font->hasCodePoint(c.cp), c.present);
        if (c.present) {
            EXPECT_EQ(g->codePoint, c.cp);
            EXPECT_EQ(font->getCharAtIndex(font->getIndexOfCodePoint(c.cp)), g);
        } else {
            EXPECT_EQ(g, box);
            EXPECT_EQ(font->getIndexOfCodePoint(c.cp), -1);
        }
    }
    EXPECT_EQ(font->getCharAtIndex(-1), nullptr);
    EXPECT_EQ(font->getCharAtIndex(font->getNumChars()), nullptr);
    // Sorted by code point.
    for (int i = 1; i < font->getNumChars(); i++)
        EXPECT_LT(font->getCharAtIndex(i - 1)->codePoint, font->getCharAtIndex(i)->codePoint);
}

TEST(BitMapFont, StringWidth) {
    auto font = metricsFont();
    struct Case {
        const char* text;
        int width;
    } cases[] = {
        {"", 0},
        {" ", 0},
        {"A", 6}, // the first glyph's ofsX is cancelled: just its w
        {"B", 7},
        {"AB", -1 + 8 + -1 + 7},
        {"BA", 1 + 7 + 1 + 6},
        {"A ", 7},         // a trailing space adds nothing beyond the advances
        {" A", 3 + 1 + 6}, // a leading space has no pixels: no correction
        {"A.", -1 + 8 + 1 + 1},
        {"Z", 3}, // no glyph: the box, as wide as the space
        {"A\nB", -1 + 8 + 0 + -1 + 7},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(font->getStringWidth(&s), c.width) << '"' << c.text << '"';
    }
    EXPECT_EQ(font->getStringWidth(nullptr), 0);
}

TEST(BitMapFont, CharStartX) {
    auto font = metricsFont();
    String s("AB.g");
    struct Case {
        int index;
        int x;
    } cases[] = {{-1, 0}, {0, 0}, {1, 8}, {2, 15}, {3, 18}, {4, 18}, {100, 18}};
    for (const Case& c : cases) EXPECT_EQ(font->getCharStartX(&s, c.index), c.x) << c.index;
    String empty;
    EXPECT_EQ(font->getCharStartX(&empty, 3), 0);
    EXPECT_EQ(font->getCharStartX(nullptr, 3), 0);
}

TEST(BitMapFont, ExtentsAboveAndBelowNeverShrink) {
    auto font = metricsFont();
    EXPECT_EQ(font->getMaxAbove(), 10); // the first 10 x 10 box stands taller than 'A'
    EXPECT_EQ(font->getMaxBelow(), 3);  // 'g'
    EXPECT_EQ(font->getMaxHeight(), 13);
    // Replacing 'g' by a glyph without descender keeps the extent; a taller glyph raises it.
    font->addChar(makeSolid('g', 6, 0, -6, 5, 6));
    font->addChar(makeSolid(0xC5, 8, 0, -12, 7, 12));
    EXPECT_EQ(font->getMaxBelow(), 3);
    EXPECT_EQ(font->getMaxAbove(), 12);
    // A glyph without pixels does not count below the baseline, whatever its offsets.
    font->addChar(new BitMapCharacter('~', 4, 0, 20, 0, 0, nullptr));
    EXPECT_EQ(font->getMaxBelow(), 3);
}

TEST(BitMapFont, BlankCharactersLoseTheirPixels) {
    BitMapFont font(nullptr, 1.0f, 10);
    for (int cp : {10, 32, 160}) {
        font.addChar(makeSolid(cp, 5, 2, -20, 3, 3));
        BitMapCharacter* g = font.getChar(cp);
        SCOPED_TRACE(cp);
        ASSERT_EQ(g->codePoint, cp);
        EXPECT_EQ(g->advanceWidth, 5);
        EXPECT_EQ(g->ofsX, 0);
        EXPECT_EQ(g->ofsY, 0);
        EXPECT_FALSE(g->hasPixels());
    }
    EXPECT_EQ(font.getMaxAbove(), 10);
}

TEST(BitMapFont, LineHeightRebuildsTheBox) {
    auto font = metricsFont();
    font->setLineHeight(20);
    EXPECT_EQ(font->getLineHeight(), 20);
    EXPECT_EQ(font->getMissingChar()->w, 3); // the space's width

    BitMapFont noSpace(nullptr, 1.0f, 10);
    noSpace.setMissingChar(6);
    noSpace.setLineHeight(11);
    EXPECT_EQ(noSpace.getMissingChar()->w, 6); // the box keeps its own width
    EXPECT_EQ(noSpace.getNumChars(), 1);
}

TEST(BitMapFont, AddNewCharactersCopiesOnlyWhatIsMissing) {
    auto font = metricsFont();
    BitMapCharacter* ownA = font->getChar('A');
    {
        auto other = std::make_unique<BitMapFont>(nullptr, 1.0f, 10);
        other->addChar(makeSolid('A', 2, 0, -2, 2, 2, 1));
        other->addChar(makeSolid('z', 5, 0, -5, 4, 5, 7));
        font->addNewCharactersFrom(other.get());
    } // the copies must not depend on the other font
    EXPECT_EQ(font->getChar('A'), ownA);
    BitMapCharacter* z = font->getChar('z');
    ASSERT_EQ(z->codePoint, 'z');
    EXPECT_EQ(z->getCoverage(3, 4), 7);
    EXPECT_EQ(font->getNumChars(), 8); // box, line feed, space, '.', A, B, g, z
}

TEST(BitMapFont, RejectsCodePointsOutsideUtf16Units) {
    BitMapFont font(nullptr, 1.0f, 10);
    font.addChar(makeSolid(-5, 4, 0, -4, 4, 4));
    font.addChar(makeSolid(0x10000, 4, 0, -4, 4, 4));
    font.addChar(nullptr);
    EXPECT_EQ(font.getNumChars(), 1);
    EXPECT_EQ(font.getCharAtIndex(0)->codePoint, 0);
}

TEST(BitMapFont, DescriptionListsEveryGlyph) {
    auto font = metricsFont();
    std::unique_ptr<String> text(font->toString());
    std::string t = text->ToUtf8();
    EXPECT_NE(t.find("original font name: n/a\n"), std::string::npos);
    EXPECT_NE(t.find("line height:        13\n"), std::string::npos);
    EXPECT_NE(t.find("numChars:           7\n"), std::string::npos);
    EXPECT_NE(t.find("codePoint: 65, w: 6, h: 9, adv.w.: 8, ofsX: 1, ofsY: -9\n"), std::string::npos);
}
