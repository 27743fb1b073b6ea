// The two fonts shipped in Res/: they load with their line heights, and every character that
// the interface texts can contain has a real glyph in both.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BitMapCharacter.h"
#include "BitMapFont.h"
#include "Osp/Io/FileRoots.h"
#include "fmk/FileInputStream.h"

namespace {

struct ShippedFont {
    const char* path;
    std::int32_t lineHeight;
};
const ShippedFont kFonts[] = {{"/Res/bmf15.bmf", 15}, {"/Res/bmf13.bmf", 13}};

std::unique_ptr<BitMapFont> load(const char* path) {
    Osp::Io::FileRoots::setResRoot(PARLOMAT_SOURCE_DIR "/Res");
    FileInputStream in(path);
    EXPECT_TRUE(in.isOpen()) << path;
    return std::unique_ptr<BitMapFont>(BitMapFont::createFrom(&in));
}

// Printable ASCII and Latin-1, the typographic dashes and quotes, the ellipsis and the euro.
std::vector<char16_t> requiredCharacters() {
    std::vector<char16_t> set;
    for (char16_t c = 0x20; c <= 0x7E; c++) set.push_back(c);
    for (char16_t c = 0xA0; c <= 0xFF; c++) set.push_back(c);
    for (char16_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC}) set.push_back(c);
    return set;
}

bool isBlank(char16_t c) { return c == 0x20 || c == 0xA0; }

} // namespace

TEST(ResFonts, LoadWithTheirLineHeights) {
    for (const ShippedFont& f : kFonts) {
        SCOPED_TRACE(f.path);
        auto font = load(f.path);
        EXPECT_EQ(font->getLineHeight(), f.lineHeight);
        EXPECT_GT(font->getNumChars(), 200);
        EXPECT_NE(font->getOriginalFontName()->ToUtf8().find("DejaVu"), std::string::npos);
        // A line of text fits its line height, accents and descenders included.
        EXPECT_LE(font->getMaxHeight(), f.lineHeight);
        // The missing-character box is as wide as the space.
        EXPECT_EQ(font->getMissingChar()->w, font->getChar(' ')->advanceWidth);
    }
}

TEST(ResFonts, CoverEveryRequiredCharacter) {
    for (const ShippedFont& f : kFonts) {
        auto font = load(f.path);
        for (char16_t c : requiredCharacters()) {
            BitMapCharacter* g = font->getChar(c);
            SCOPED_TRACE(testing::Message() << f.path << " U+" << std::hex << static_cast<int>(c));
            EXPECT_NE(g, font->getMissingChar());
            EXPECT_EQ(g->codePoint, c);
            EXPECT_GT(g->advanceWidth, 0);
            EXPECT_EQ(g->hasPixels(), !isBlank(c));
        }
    }
}
