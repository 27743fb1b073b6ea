// Reading and writing .bmf files: the byte layout, round trips, and damaged or hostile data.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FontTestUtil.h"
#include "fmk/FileInputStream.h"

using namespace fonttest;
using Osp::Base::String;

namespace {

// A small font with glyphs of every kind: odd pixel counts (so the last word is partly used),
// a descender, negative offsets, a glyph without pixels, the highest code unit and a space.
std::unique_ptr<BitMapFont> sampleFont() {
    String name("Sample");
    auto font = std::make_unique<BitMapFont>(&name, 9.0f, 14);
    font->addChar(makeGlyph('A', 7, 0, -9, 7, 9, [](int c, int r) { return (c * 3 + r * 5) % 16; }));
    font->addChar(makeGlyph('g', 6, 1, -6, 5, 9, [](int c, int r) { return c == r % 5 ? 15 : 4; }));
    font->addChar(makeSolid('j', 3, -1, -9, 3, 12, 9));
    font->addChar(makeGlyph(0xFFFF, 9, 0, -3, 9, 3, [](int c, int) { return c; }));
    font->addChar(new BitMapCharacter('-', 4, 0, 0, 0, 0, nullptr));
    font->addChar(new BitMapCharacter(' ', 4, 0, 0, 0, 0, nullptr));
    return font;
}

void expectSameGlyph(BitMapCharacter* a, BitMapCharacter* b) {
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->codePoint, b->codePoint);
    EXPECT_EQ(a->advanceWidth, b->advanceWidth);
    EXPECT_EQ(a->ofsX, b->ofsX);
    EXPECT_EQ(a->ofsY, b->ofsY);
    EXPECT_EQ(a->w, b->w);
    EXPECT_EQ(a->h, b->h);
    EXPECT_EQ(a->hasPixels(), b->hasPixels());
    for (int r = 0; r < a->h; r++)
        for (int c = 0; c < a->w; c++) EXPECT_EQ(a->getCoverage(c, r), b->getCoverage(c, r)) << "cp " << a->codePoint;
}

} // namespace

TEST(BmfFile, RoundTripKeepsEveryGlyph) {
    auto font = sampleFont();
    Bytes bytes = toBytes(font.get());
    std::unique_ptr<BitMapFont> back(fromBytes(bytes));

    EXPECT_EQ(back->getOriginalFontName()->ToUtf8(), "Sample");
    EXPECT_EQ(back->getOriginalFontSize(), 123.0f); // the size is not carried by the file
    EXPECT_EQ(back->getLineHeight(), 14);
    // Every glyph comes back, plus the line feed that reading adds.
    ASSERT_EQ(back->getNumChars(), font->getNumChars() + 1);
    for (int i = 0; i < font->getNumChars(); i++) {
        BitMapCharacter* g = font->getCharAtIndex(i);
        expectSameGlyph(g, back->getChar(g->codePoint));
    }
    EXPECT_EQ(back->getIndexOfCodePoint(10), 1);
    EXPECT_EQ(back->getMaxAbove(), font->getMaxAbove());
    EXPECT_EQ(back->getMaxBelow(), font->getMaxBelow());
    // Written again, the file reads back to the same bytes.
    std::unique_ptr<BitMapFont> again(fromBytes(toBytes(back.get())));
    EXPECT_EQ(toBytes(again.get()), toBytes(back.get()));
}

TEST(BmfFile, ByteLayout) {
    String name("Ab");
    BitMapFont font(&name, 1.5f, 15);
    font.addChar(makeGlyph('x', 3, -1, -2, 3, 2, [](int c, int r) { return c + 3 * r + 1; }));
    font.addChar(new BitMapCharacter(0x20AC, -2, 0, 0, 0, 0, nullptr));
    Bytes b = toBytes(&font);

    Bytes expected = {'B', 'M', 'F', 1, 0, 2, 'A', 'b', 0, 0, 0, 0, 15, 0, 3};
    // The 10 x 10 box: advance 10, ofsY -10, 100 pixels in 13 words.
    record(expected, 0, 10, 0, 0xF6, 10, 10);
    ASSERT_GE(b.size(), expected.size());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(expected.size())), expected);
    std::size_t boxEnd = expected.size() + 13 * 4;
    // First word of the box: a full top row, 8 pixels of 15.
    EXPECT_EQ(b[expected.size()], 0xFF);
    Bytes rest(b.begin() + static_cast<long>(boxEnd), b.end());
    Bytes tail;
    record(tail, 'x', 3, 0xFF, 0xFE, 3, 2, {0x12345600});
    record(tail, 0x20AC, 0xFE, 0, 0, 0, 0);
    EXPECT_EQ(rest, tail);
}

TEST(BmfFile, FontNames) {
    // A non-ASCII name survives; a null name becomes "n/a".
    String name(u"D\u00e9j\u00e0 \u20ac");
    BitMapFont named(&name, 1.0f, 9);
    std::unique_ptr<BitMapFont> back(fromBytes(toBytes(&named)));
    EXPECT_EQ(*back->getOriginalFontName(), name);
    BitMapFont unnamed(nullptr, 1.0f, 9);
    EXPECT_EQ(unnamed.getOriginalFontName()->ToUtf8(), "n/a");

    // The name's length field holds at most 65535 bytes: 21845 euro signs (3 bytes each) fit,
    // one more does not, and then nothing is written rather than a file that cannot be read.
    for (int count : {21845, 21846}) {
        String longName(std::u16string(static_cast<std::size_t>(count), u'\u20ac'));
        BitMapFont font(&longName, 1.0f, 9);
        ByteArrayOutputStream out;
        EXPECT_EQ(font.writeTo(&out), count == 21845) << count;
        if (count == 21845) {
            std::unique_ptr<BitMapFont> back(fromBytes(toBytes(&font)));
            EXPECT_EQ(back->getOriginalFontName()->GetLength(), count);
        } else {
            EXPECT_EQ(out.size(), 0);
        }
    }

    // A malformed but complete name gives "n/a" and the glyphs after it are still read.
    Bytes b = {'B', 'M', 'F', 1, 0, 1, 0x80, 0, 0, 0, 0, 12, 0, 1};
    record(b, 'i', 2, 0, -1, 1, 1, {0xF0000000});
    std::unique_ptr<BitMapFont> bad(fromBytes(b));
    EXPECT_EQ(bad->getOriginalFontName()->ToUtf8(), "n/a");
    EXPECT_EQ(bad->getLineHeight(), 12);
    EXPECT_EQ(bad->getChar('i')->getCoverage(0, 0), 15);
}

TEST(BmfFile, SpaceSetsTheMissingBox) {
    struct Case {
        bool withSpace;
        int spaceAdvance;
        int boxSize;
    } cases[] = {{false, 0, 10}, {true, 4, 4}, {true, 13, 13}, {true, 0, 0}, {true, -5, 0}};
    for (const Case& c : cases) {
        Bytes b = header("f", 11, c.withSpace ? 2 : 1);
        record(b, 'i', 2, 0, -1, 1, 1, {0xF0000000});
        if (c.withSpace) record(b, ' ', c.spaceAdvance & 0xFF, 0, 0, 0, 0);
        std::unique_ptr<BitMapFont> font(fromBytes(b));
        BitMapCharacter* box = font->getMissingChar();
        SCOPED_TRACE(c.spaceAdvance);
        EXPECT_EQ(font->getIndexOfCodePoint(0), 0);
        EXPECT_EQ(box->codePoint, 0);
        EXPECT_EQ(box->advanceWidth, c.boxSize);
        EXPECT_EQ(box->w, c.boxSize);
        EXPECT_EQ(box->h, c.boxSize);
        EXPECT_EQ(box->ofsY, -c.boxSize);
        // A border of full coverage, an empty inside.
        for (int r = 0; r < c.boxSize; r++)
            for (int col = 0; col < c.boxSize; col++) {
                bool border = r == 0 || col == 0 || r == c.boxSize - 1 || col == c.boxSize - 1;
                EXPECT_EQ(box->getCoverage(col, r), border ? 15 : 0);
            }
        // The first 10 x 10 box raised the extent above the baseline for good.
        EXPECT_EQ(font->getMaxAbove(), std::max(10, c.boxSize));
    }
}

TEST(BmfFile, DuplicateCodePointKeepsTheSecond) {
    Bytes b = header("dup", 10, 2);
    record(b, 'a', 5, 0, -2, 1, 1, {0x10000000});
    record(b, 'a', 6, 1, -3, 1, 1, {0x20000000});
    std::unique_ptr<BitMapFont> font(fromBytes(b));
    EXPECT_EQ(font->getNumChars(), 3); // box, line feed, a
    EXPECT_EQ(font->getChar('a')->advanceWidth, 6);
    EXPECT_EQ(font->getChar('a')->getCoverage(0, 0), 2);
}

TEST(BmfFile, MissingFileGivesOnlyTheBox) {
    FileInputStream in("/Res/no-such-font.bmf");
    std::unique_ptr<BitMapFont> font(BitMapFont::createFrom(&in));
    std::unique_ptr<BitMapFont> none(BitMapFont::createFrom(nullptr));
    for (BitMapFont* f : {font.get(), none.get()}) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getNumChars(), 2); // the box and the line feed
        EXPECT_EQ(f->getLineHeight(), BitMapFont::DEFAULT_LINE_HEIGHT);
        EXPECT_EQ(f->getOriginalFontName()->ToUtf8(), "n/a");
        String text("Hi");
        EXPECT_EQ(f->getChar('H'), f->getMissingChar());
        EXPECT_EQ(f->getStringWidth(&text), 20); // two 10 x 10 boxes: every text shows
    }
}

TEST(BmfFile, EveryTruncationReadsWhatIsThere) {
    auto full = sampleFont();
    Bytes bytes = toBytes(full.get());
    // Offsets of the parts of the file.
    const std::size_t nameEnd = 4 + 2 + 6;
    const std::size_t lineHeightAt = nameEnd + 4;
    const std::size_t firstRecord = lineHeightAt + 3;
    for (std::size_t len = 0; len < bytes.size(); len++) {
        SCOPED_TRACE(len);
        std::unique_ptr<BitMapFont> font(fromBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(len))));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getMissingChar()->codePoint, 0);
        EXPECT_EQ(font->getLineHeight(), len > lineHeightAt ? 14 : BitMapFont::DEFAULT_LINE_HEIGHT);
        EXPECT_EQ(font->getOriginalFontName()->ToUtf8(), len >= nameEnd ? "Sample" : "n/a");
        if (len < firstRecord) {
            EXPECT_EQ(font->getNumChars(), 2);
        }
        EXPECT_LE(font->getNumChars(), full->getNumChars() + 1);
        // What was read is the file's, with zero coverage wherever the data ended.
        for (int i = 1; i < font->getNumChars(); i++) {
            BitMapCharacter* g = font->getCharAtIndex(i);
            if (g->codePoint == 10) continue;
            BitMapCharacter* ref = full->getChar(g->codePoint);
            ASSERT_EQ(ref->codePoint, g->codePoint);
            EXPECT_EQ(g->w, ref->w);
            EXPECT_EQ(g->advanceWidth, ref->advanceWidth);
            for (int r = 0; r < g->h; r++)
                for (int c = 0; c < g->w; c++) {
                    int n = g->getCoverage(c, r);
                    EXPECT_TRUE(n == ref->getCoverage(c, r) || n == 0);
                }
        }
    }
}

TEST(BmfFile, GlyphCutInsideItsWords) {
    // A 4 x 4 glyph needs two words; only the first and one byte of the second are there.
    Bytes b = header("cut", 10, 3);
    record(b, 'q', 5, 0, -4, 4, 4);
    put(b, 0xFFFFFFFF, 4);
    put(b, 0xAB, 1);
    std::unique_ptr<BitMapFont> font(fromBytes(b));
    BitMapCharacter* q = font->getChar('q');
    ASSERT_EQ(q->codePoint, 'q');
    EXPECT_EQ(q->getCoverage(3, 1), 15); // pixel 7: last of the first word
    EXPECT_EQ(q->getCoverage(0, 2), 0xA);
    EXPECT_EQ(q->getCoverage(1, 2), 0xB);
    EXPECT_EQ(q->getCoverage(2, 2), 0); // missing bytes stay 0
    EXPECT_EQ(q->getCoverage(3, 3), 0);
    EXPECT_EQ(font->getNumChars(), 3); // box, line feed, q: nothing read past the end
}

TEST(BmfFile, AbsurdCountsAndSizes) {
    struct Case {
        const char* what;
        std::uint32_t count;
        int records;
        int expectedChars;
    } cases[] = {
        {"largest count, two records", 0x7FFF, 2, 4},
        {"negative count", 0x8000, 2, 2},
        {"count -1", 0xFFFF, 2, 2},
        {"zero count with trailing data", 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = header("absurd", 10, c.count);
        for (int i = 0; i < c.records; i++) record(b, 'a' + i, 5, 0, -2, 1, 1, {0xF0000000});
        std::unique_ptr<BitMapFont> font(fromBytes(b));
        EXPECT_EQ(font->getNumChars(), c.expectedChars);
    }
    // The largest glyph block, 255 x 255, announced without its words, and offsets at the ends
    // of their range: read with zero coverage, measured and drawn without harm.
    Bytes b = header("huge", 0x80, 2);
    record(b, 'W', 0x7F, 0x80, 0x80, 255, 255);
    std::unique_ptr<BitMapFont> font(fromBytes(b));
    BitMapCharacter* w = font->getChar('W');
    ASSERT_EQ(w->codePoint, 'W');
    EXPECT_EQ(w->w, 255);
    EXPECT_EQ(w->ofsX, -128);
    EXPECT_EQ(w->ofsY, -128);
    EXPECT_EQ(w->getCoverage(254, 254), 0);
    EXPECT_EQ(font->getLineHeight(), -128);
    EXPECT_EQ(font->getMaxAbove(), 128);
    EXPECT_EQ(font->getMaxBelow(), 127);
}

TEST(BmfFile, TableGrowsBeforeItIsFull) {
    BitMapFont font(nullptr, 1.0f, 10);
    EXPECT_EQ(font.getCapacity(), 200);
    for (int cp = 1000; font.getNumChars() < 199; cp++) font.addChar(new BitMapCharacter(cp, 1, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(font.getCapacity(), 200);
    font.addChar(new BitMapCharacter(1, 1, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(font.getCapacity(), 209);
    EXPECT_EQ(font.getNumChars(), 200);
    // Still sorted, box first.
    EXPECT_EQ(font.getCharAtIndex(0)->codePoint, 0);
    EXPECT_EQ(font.getCharAtIndex(1)->codePoint, 1);
    EXPECT_EQ(font.getChar(1100)->codePoint, 1100);
}

// The small fonts of these tests are the fuzzer's starting corpus: with PARLOMAT_BMF_SEEDS set
// to a folder, they are written there (fuzz/bmf/seeds holds them).
TEST(BmfFile, SeedFontsReadBack) {
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("sample.bmf", toBytes(sampleFont().get()));
    Bytes cut = header("cut", 10, 3);
    record(cut, 'q', 5, 0, -4, 4, 4);
    put(cut, 0xFFFFFFFF, 4);
    seeds.emplace_back("cut.bmf", cut);
    Bytes dup = header("dup", 12, 4);
    record(dup, ' ', 4, 0, 0, 0, 0);
    record(dup, 'a', 5, 0, -2, 3, 3, {0x12345678, 0x90000000});
    record(dup, 'a', 6, 1, -3, 1, 1, {0x20000000});
    record(dup, 0, 3, 0, -3, 3, 3, {0xFFFF0000, 0});
    seeds.emplace_back("dup.bmf", dup);
    seeds.emplace_back("header.bmf", header("h", 9, 0));
    const char* dir = std::getenv("PARLOMAT_BMF_SEEDS");
    for (const auto& [name, bytes] : seeds) {
        std::unique_ptr<BitMapFont> font(fromBytes(bytes));
        EXPECT_GE(font->getNumChars(), 2) << name;
        if (dir == nullptr) continue;
        FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
