#pragma once
// Shared set-up of the painter tests: the pools and the registry around every test, a temporary
// resource folder holding copies of the shipped resources, PNG files of any size made on demand,
// and a small font with exact metrics.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Osp/Base/String.h"
#include "Osp/Io/FileRoots.h"
#include "fmk/GnoArray.h"
#include "fmk/StrUtils.h"
#include "fonts/BitMapCharacter.h"
#include "fonts/BitMapFont.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"
#include "pixels/Point.h"
#include "resources/Res.h"
#include "support/ClassScope.h"
#include "support/FontBytes.h"
#include "support/TestPng.h"

namespace paintertest {

namespace fs = std::filesystem;

// An RGBA PNG (8 bits per channel) of w x h pixels, all of colour 0xAARRGGBB.
inline void writePng(const fs::path& file, std::int32_t w, std::int32_t h, std::uint32_t argb = 0xFF808080) {
    ASSERT_TRUE(testpng::writeFile(file, testpng::rgba(w, h, argb))) << file;
}

// A glyph of full coverage.
inline BitMapCharacter* solidGlyph(std::int32_t cp, std::int32_t adv, std::int32_t ofsX, std::int32_t ofsY,
                                   std::int32_t w, std::int32_t h) {
    auto* g = new BitMapCharacter(cp, adv, ofsX, ofsY, w, h, nullptr);
    for (std::int32_t r = 0; r < h; r++)
        for (std::int32_t c = 0; c < w; c++) g->setCoverage(c, r, 15);
    return g;
}

// The test font: line height 10; letters a-z and A-Z advance 6 with a 5 x 7 block standing on
// the baseline (ofsY -7); "i" advance 3 with a 1 x 7 block at ofsX 1; "W" advance 26 with a
// 25 x 7 block (wider than the narrowest area); "g" a 5 x 9 block reaching 2 below the
// baseline; space and no-break space advance 3. The 10 x 10 box the font starts with keeps maxAbove at 10, so a
// letter's box lies 3 below its row top.
constexpr std::int32_t LINE_HEIGHT = 10;
constexpr std::int32_t ADVANCE = 6;
constexpr std::int32_t GLYPH_W = 5;
constexpr std::int32_t GLYPH_H = 7;
constexpr std::int32_t GLYPH_TOP = 3;
constexpr std::int32_t SPACE_ADVANCE = 3;

inline void writeTestFont(const fs::path& file) {
    Osp::Base::String name("test");
    BitMapFont font(&name, 0.0f, LINE_HEIGHT);
    for (char16_t c = u'a'; c <= u'z'; c++) {
        if (c == u'i' || c == u'g') continue;
        font.addChar(solidGlyph(c, ADVANCE, 0, -GLYPH_H, GLYPH_W, GLYPH_H));
    }
    for (char16_t c = u'A'; c <= u'Z'; c++)
        if (c != u'W') font.addChar(solidGlyph(c, ADVANCE, 0, -GLYPH_H, GLYPH_W, GLYPH_H));
    font.addChar(solidGlyph(u'i', 3, 1, -GLYPH_H, 1, GLYPH_H));
    font.addChar(solidGlyph(u'W', 26, 0, -GLYPH_H, 25, GLYPH_H));
    font.addChar(solidGlyph(u'g', ADVANCE, 0, -GLYPH_H, GLYPH_W, GLYPH_H + 2));
    font.addChar(new BitMapCharacter(u' ', SPACE_ADVANCE, 0, 0, 0, 0, nullptr));
    font.addChar(new BitMapCharacter(0xA0, SPACE_ADVANCE, 0, 0, 0, 0, nullptr));
    std::vector<std::uint8_t> bytes = testsupport::fontBytes(&font);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An opaque image whose pixels are all different (owned by the caller).
inline AppImage* patterned(std::int32_t w, std::int32_t h) {
    auto* img = new AppImage(w, h);
    for (std::int32_t y = 0; y < h; y++)
        for (std::int32_t x = 0; x < w; x++) img->set(0xFF000000u | static_cast<std::uint32_t>(x << 8 | y), x, y);
    return img;
}

// The temporary resource folder, made once for all tests of a program.
inline const fs::path& resDir() {
    static fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "parlomat_painters_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) return fs::path();
        fs::path d = tmpl;
        for (const auto& e : fs::directory_iterator(fs::path(PARLOMAT_SOURCE_DIR) / "Res"))
            if (e.is_regular_file()) fs::copy_file(e.path(), d / e.path().filename());
        writeTestFont(d / "test.bmf");
        return d;
    }();
    return dir;
}

inline void removeResDir() {
    if (!resDir().empty()) fs::remove_all(resDir());
}

// The pools, the text helpers, the font class and the registry, brought up and down around every
// test in the order of start-up, resources read from the temporary folder.
class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(resDir().empty());
        Osp::Io::FileRoots::setResRoot(resDir().string());
        classes = std::make_unique<ClassScope>(
            std::initializer_list<const char*>{"StrUtils", "Bounds", "Point", "PixProps", "BitMapFont", "Res"});
    }
    void TearDown() override {
        classes.reset();
        Osp::Io::FileRoots::setResRoot("");
    }

    // A PNG of w x h under the resource path "/Res/" + rel (made in the temporary folder).
    static void makePng(const std::string& rel, std::int32_t w, std::int32_t h, std::uint32_t argb = 0xFF808080) {
        writePng(resDir() / rel, w, h, argb);
    }

    // The test font, registered.
    static std::int32_t testFont() { return Res::addFont(new Osp::Base::String("/Res/test.bmf")); }
    // An in-memory image, registered (the registry owns it).
    static std::int32_t addImage(AppImage* img) { return Res::addImage(img); }

private:
    std::unique_ptr<ClassScope> classes;
};

// True when a and b hold the same pixels everywhere outside the rectangle r (an empty r: all).
inline ::testing::AssertionResult sameOutside(AppImage* a, AppImage* b, std::int32_t rx, std::int32_t ry,
                                              std::int32_t rw, std::int32_t rh) {
    for (std::int32_t y = 0; y < a->h; y++)
        for (std::int32_t x = 0; x < a->w; x++) {
            bool inside = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
            if (!inside && a->get(x, y) != b->get(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") changed";
        }
    return ::testing::AssertionSuccess();
}

// Number of pixels that differ between a and b.
inline std::int32_t changedPixels(AppImage* a, AppImage* b) {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < a->w * a->h; i++)
        if (a->pixels[i] != b->pixels[i]) n++;
    return n;
}

} // namespace paintertest
