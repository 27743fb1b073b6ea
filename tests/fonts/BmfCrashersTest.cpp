// Every input kept in tests/data/bmf-crashers (inputs the fuzzer once found harmful, and
// hand-made hostile files) loads into a usable font: the box at index 0, a sorted table, and
// measuring and drawing stay inside their buffers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "FontTestUtil.h"
#include "pixels/AppImage.h"

using namespace fonttest;

TEST(BmfCrashers, EachLoadsIntoAUsableFont) {
    std::filesystem::path dir = std::filesystem::path(PARLOMAT_TEST_DATA) / "bmf-crashers";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::unique_ptr<BitMapFont> font(fromBytes(bytes));
        ASSERT_NE(font, nullptr);
        ASSERT_GE(font->getNumChars(), 2);
        EXPECT_EQ(font->getMissingChar()->codePoint, 0);
        for (int i = 1; i < font->getNumChars(); i++)
            EXPECT_LT(font->getCharAtIndex(i - 1)->codePoint, font->getCharAtIndex(i)->codePoint);
        Osp::Base::String s(u"Ag\u00e9 \u20ac\n~");
        font->getStringWidth(&s);
        AppImage img(32, 16, 0xFF000000u);
        font->drawString(&s, &img, 1, 1, 0xFFFFFFFFu);
        font->drawString(&s, &img, -5, -5, 2, 2, 10, 10, 0xFFFFFFFFu);
        std::unique_ptr<BitMapFont> back(fromBytes(toBytes(font.get())));
        EXPECT_EQ(back->getLineHeight(), font->getLineHeight());
        files++;
    }
    EXPECT_GT(files, 0);
}
