// Every row of the effect list: it follows the effect table, its name's English text is the
// table's English name, its picture is there, its own, and has the place and size its file name
// states, inside the area where the effect pictures stand.

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "painters/PaImage.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "screens/FxCatalogue.h"
#include "support/ClassScope.h"
#include "voice/FxTable.h"

TEST(FxRows, NameFromTheStringTableAndAPictureOfTheStatedPlaceAndSize) {
    ClassScope classes{"Res", "Bounds", "PixProps", "Str"};
    Res::setCurrLangIndex(0);
    std::set<std::string> stems;
    std::set<std::int32_t> nameIds;
    for (std::int32_t i = 0; i < FxCatalogue::COUNT; i++) {
        const FxCatalogue::Row* row = FxCatalogue::row(i);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(FxTable::key(i));
        EXPECT_EQ(row->index, i);
        ASSERT_NE(Res::getStr(*row->nameId), nullptr);
        EXPECT_EQ(Res::getStr(*row->nameId)->ToUtf8(), FxTable::englishName(i));
        EXPECT_STREQ(Str::englishText(row->nameId), FxTable::englishName(i));
        EXPECT_TRUE(nameIds.insert(*row->nameId).second) << "a name of its own";

        std::string name(row->picture);
        int x = -1, y = -1, w = -1, h = -1;
        std::size_t digits = name.find_first_of("0123456789");
        ASSERT_NE(digits, std::string::npos);
        EXPECT_EQ(name.substr(0, 5), "/Res/");
        EXPECT_TRUE(stems.insert(name.substr(0, digits)).second) << "a picture of its own: " << name;
        ASSERT_EQ(std::sscanf(name.c_str() + digits, "%d_%d_%d_%d.png", &x, &y, &w, &h), 4);
        PaImage pic;
        pic.set(row->picture, true, false);
        EXPECT_EQ(pic.getX(), x);
        EXPECT_EQ(pic.getY(), y);
        EXPECT_EQ(pic.getWidth(), w);
        EXPECT_EQ(pic.getHeight(), h);
        // Between the header (26 high) and the bottom of the microphone overlay (y 192).
        EXPECT_GE(y, 26);
        EXPECT_LE(y + h, 193);
        EXPECT_LE(x + w, 240);
    }
    EXPECT_EQ(FxCatalogue::row(-1), nullptr);
    EXPECT_EQ(FxCatalogue::row(FxCatalogue::COUNT), nullptr);
    EXPECT_EQ(FxCatalogue::createWavProc(FxCatalogue::COUNT), nullptr);
}
