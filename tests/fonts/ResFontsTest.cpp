// The two fonts shipped in Res/: they load with their line heights, and every character that
// the interface texts can contain has a real glyph in both.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "Osp/Io/FileRoots.h"
#include "fmk/FileInputStream.h"
#include "fonts/BitMapCharacter.h"
#include "fonts/BitMapFont.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "support/ClassScope.h"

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

TEST(ResFonts, CoverEveryCharacterOfTheStringTables) {
    // Every registered string in every language: the language names, the interface texts and
    // the registry's own words.
    auto classes = std::make_unique<ClassScope>(std::initializer_list<const char*>{"Res", "Str"});
    std::set<char16_t> used;
    int strings = 0;
    for (std::int32_t lang = 0; lang < Res::LANG_COUNT; lang++) {
        Res::setCurrLangIndex(lang);
        for (std::int32_t id = 0; id < Res::nextId; id++) {
            if (!Res::isString(id)) continue;
            Osp::Base::String* s = Res::getStr(id);
            if (s == nullptr) continue;
            strings++;
            // (The help's page break, a form feed, is split off before anything is drawn.)
            for (std::int32_t i = 0; i < s->GetLength(); i++)
                if (s->CharAt(i) != u'\f') used.insert(s->CharAt(i));
        }
    }
    classes.reset();
    ASSERT_GT(strings, 5 * 55);
    EXPECT_TRUE(used.count(u'\u00e9') && used.count(u'\u00df') && used.count(u'\u00bf'));

    for (const ShippedFont& f : kFonts) {
        auto font = load(f.path);
        for (char16_t c : used) {
            SCOPED_TRACE(testing::Message() << f.path << " U+" << std::hex << static_cast<int>(c));
            BitMapCharacter* g = font->getChar(c);
            EXPECT_NE(g, font->getMissingChar());
            EXPECT_EQ(g->codePoint, c);
            // Only the spaces and the line feed are blank.
            EXPECT_EQ(g->hasPixels(), c != u' ' && c != u'\u00a0' && c != u'\n');
        }
    }
}
