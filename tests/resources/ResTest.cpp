// The resource registry: fixed ids, growth, strings by language, replacement, objects and the
// answers to ids that hold no string.

#include <climits>

#include "ResourcesTestSupport.h"
#include "fmk/GnoArray.h"
#include "fmk/Vector.h"
#include "resources/ResString.h"

namespace {

// Makes one text per language by appending the index: "t" gives "t0" to "t4". The array comes from
// newArr because the registry asks arrLen for its length. Both the array and its strings pass to
// whoever receives them.
String** fiveLanguages(const char* stem) {
    String** arr = newArr<String*>(Res::LANG_COUNT);
    for (std::int32_t i = 0; i < Res::LANG_COUNT; i++) {
        String* s = new String(stem);
        s->Append(i);
        arr[i] = s;
    }
    return arr;
}

using ResTest = RegistryFixture;

TEST_F(ResTest, FixedIdsHoldTheirTextsInEveryLanguage) {
    struct Fixed {
        std::int32_t id;
        const char* text;
    };
    const Fixed fixed[] = {{Res::Str_Ok, "Ok"},       {Res::Str_Cancel, "Cancel"}, {Res::Str_Continue, "Continue"},
                           {Res::Str_Abort, "Abort"}, {Res::Str_Back, "Back"},     {Res::Str_Select, "Select"},
                           {Res::Str_Yes, "Yes"},     {Res::Str_No, "No"},         {Res::Str_Options, "Options"},
                           {Res::Str_More, "More"}};
    // The numbers are part of the contract: 0 is null, 1 the default font, 2 to 11 the texts. The
    // first id free for a caller is therefore 12, on which other tests here rely.
    EXPECT_EQ(Res::Null, 0);
    EXPECT_EQ(Res::FntDef, 1);
    EXPECT_EQ(Res::Str_Ok, 2);
    EXPECT_EQ(Res::Str_More, 11);
    EXPECT_EQ(Res::nextId, 12);
    EXPECT_EQ(arrLen(Res::resources), 100);
    EXPECT_EQ(Res::getType(Res::Null), 0);
    // The language is a setting of the whole registry, so the loop changes it and then asks for
    // the same ids again.
    for (std::int32_t lang = 0; lang < Res::LANG_COUNT; lang++) {
        Res::setCurrLangIndex(lang);
        for (const Fixed& f : fixed) {
            EXPECT_TRUE(Res::isString(f.id)) << f.id;
            EXPECT_EQ(utf8(Res::getStr(f.id)), f.text) << "id " << f.id << " language " << lang;
        }
    }
}

TEST_F(ResTest, IdsStayConsecutiveAcrossGrowth) {
    // The registration that would take the last free slot first grows the table by 20.
    std::int32_t expectedId = Res::nextId;
    // Ends with nextId at 99, the last index of a table of 100. Up to there the table must not
    // grow.
    while (Res::nextId < 99) {
        ASSERT_EQ(Res::addStr(std::to_string(expectedId).c_str()), expectedId);
        expectedId++;
    }
    EXPECT_EQ(arrLen(Res::resources), 100);
    EXPECT_EQ(Res::addStr("99"), 99);
    // Id 99 itself was handed out and the table is now 120 long; the same happens at 119, which
    // makes it 140.
    EXPECT_EQ(arrLen(Res::resources), 120);
    while (Res::nextId < 119) Res::addStr(std::to_string(Res::nextId).c_str());
    EXPECT_EQ(arrLen(Res::resources), 120);
    EXPECT_EQ(Res::addStr("119"), 119);
    EXPECT_EQ(arrLen(Res::resources), 140);
    // Everything registered before the growth is still there.
    EXPECT_EQ(utf8(Res::getStr(Res::Str_More)), "More");
    // The texts equal their ids, so an entry that was lost or moved while the table was copied
    // shows up by number.
    for (std::int32_t id = 12; id < 120; id++) ASSERT_EQ(utf8(Res::getStr(id)), std::to_string(id));
}

TEST_F(ResTest, PerLanguageStringFollowsTheCurrentLanguage) {
    std::int32_t id = Res::addStr(fiveLanguages("t"));
    // A single text has no other languages and must read the same whatever index is set.
    std::int32_t single = Res::addStr("same");
    for (std::int32_t lang = 0; lang < Res::LANG_COUNT; lang++) {
        Res::setCurrLangIndex(lang);
        EXPECT_EQ(Res::getCurrLangIndex(), lang);
        EXPECT_EQ(utf8(Res::getStr(id)), std::string("t").append(std::to_string(lang)));
        EXPECT_EQ(utf8(Res::getStr(single)), "same");
    }
    EXPECT_EQ(arrLen(Res::getStrArray(id)), 5);
}

TEST_F(ResTest, LanguageIndexOutsideTheTablesIsRefused) {
    std::int32_t id = Res::addStr(fiveLanguages("t"));
    Res::setCurrLangIndex(3);
    // 5 is the first index past the tables. A refused value leaves the current language at 3
    // instead of falling back to 0.
    for (std::int32_t bad : {-1, 5, 9, INT32_MAX, INT32_MIN}) {
        Res::setCurrLangIndex(bad);
        EXPECT_EQ(Res::getCurrLangIndex(), 3) << bad;
    }
    EXPECT_EQ(utf8(Res::getStr(id)), "t3");
}

// With two entries, index 1 is still inside and gives "second"; index 4 is outside and gives entry
// 0. An array of length 0 has no entry to fall back to, so the answer is null.
TEST_F(ResTest, ShortPerLanguageArrayFallsBackToItsFirstEntry) {
    String** two = newArr<String*>(2);
    two[0] = new String("first");
    two[1] = new String("second");
    std::int32_t id = Res::addStr(two);
    Res::setCurrLangIndex(1);
    EXPECT_EQ(utf8(Res::getStr(id)), "second");
    Res::setCurrLangIndex(4);
    EXPECT_EQ(utf8(Res::getStr(id)), "first");
    EXPECT_EQ(Res::getStr(Res::addStr(newArr<String*>(0))), nullptr);
}

TEST_F(ResTest, GetStrOfAnIdThatHoldsNoStringIsNull) {
    Vector* list = new Vector();
    std::int32_t objectId = Res::addRes(list);
    // The list covers an entry of another kind, an empty slot inside the table (99), the first
    // index past it (100), and both ends of the number range.
    for (std::int32_t id : {Res::Null, Res::FntDef, objectId, Res::nextId, 99, 100, 1000, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(Res::getStr(id), nullptr) << id;
        EXPECT_EQ(Res::getStrArray(id), nullptr) << id;
    }
    // -1 means that there is no entry. It differs from 0, the type of the null entry.
    EXPECT_EQ(Res::getType(-1), -1);
    EXPECT_EQ(Res::getType(Res::nextId), -1);
    EXPECT_EQ(Res::getRes(Res::nextId), nullptr);
}

// A single text replaces the whole array of five by an array of one. The fallback to the first
// entry is what makes it appear in the other languages too.
TEST_F(ResTest, ReplaceStrShowsTheNewTextInEveryLanguage) {
    std::int32_t id = Res::addStr(fiveLanguages("old"));
    Res::replaceStr(id, new String("/Home/Parlomat/rec_00001.wav"));
    for (std::int32_t lang = 0; lang < Res::LANG_COUNT; lang++) {
        Res::setCurrLangIndex(lang);
        EXPECT_EQ(utf8(Res::getStr(id)), "/Home/Parlomat/rec_00001.wav");
    }
    EXPECT_EQ(arrLen(Res::getStrArray(id)), 1);
    Res::replaceStr(id, fiveLanguages("new"));
    Res::setCurrLangIndex(2);
    EXPECT_EQ(utf8(Res::getStr(id)), "new2");
}

// The string handed in belongs to the array that is being replaced. Releasing that array first
// would destroy the new text, so it has to be taken out before. Afterwards "t4" is the only entry
// and shows for language 0 as well.
TEST_F(ResTest, ReplaceStrWithItsOwnStringKeepsIt) {
    std::int32_t id = Res::addStr(fiveLanguages("t"));
    Res::setCurrLangIndex(4);
    Res::replaceStr(id, Res::getStr(id));
    Res::setCurrLangIndex(0);
    EXPECT_EQ(utf8(Res::getStr(id)), "t4");
    Res::replaceStr(id, Res::getStrArray(id)); // the same array: nothing changes
    EXPECT_EQ(utf8(Res::getStr(id)), "t4");
}

TEST_F(ResTest, ReplaceStrOfAnIdThatHoldsNoStringChangesNothing) {
    // What is handed in is released (LeakSanitizer checks), the registry is unchanged.
    Res::replaceStr(Res::Null, new String("x"));
    Res::replaceStr(1000, fiveLanguages("x"));
    Res::replaceStr(-3, new String("x"));
    EXPECT_EQ(Res::getType(Res::Null), 0);
    EXPECT_EQ(Res::getStr(Res::Null), nullptr);
    EXPECT_EQ(Res::nextId, 12);
}

// The names become three entries with ids 12 to 14, not one entry with three languages. A name
// therefore reads the same in any language: under index 2 the first is still "A".
TEST_F(ResTest, LanguageNamesAreRegisteredSeparately) {
    String** names = newArr<String*>(3);
    names[0] = new String("A");
    names[1] = new String("B");
    names[2] = new String("C");
    std::int32_t* ids = Res::addLanguageNames(names);
    deleteArrFunc(names); // the array stays the caller's, the strings went to the registry
    ASSERT_EQ(arrLen(ids), 3);
    EXPECT_EQ(ids[0], 12);
    EXPECT_EQ(ids[2], 14);
    Res::setCurrLangIndex(2);
    EXPECT_EQ(utf8(Res::getStr(ids[0])), "A");
    EXPECT_EQ(utf8(Res::getStr(ids[2])), "C");
    deleteArrFunc(ids);
}

TEST_F(ResTest, Utf8TextIsDecoded) {
    // Seven bytes make five characters, as two of them take two bytes. The literal is split
    // because the final e would otherwise be read as a hex digit of the escape before it.
    const char text[] = "Gr\xC3\xB6\xC3\x9F"
                        "e"; // "Größe"
    std::int32_t a = Res::addStr(text);
    // Text may also come as signed char, where bytes from 0x80 up are negative; both overloads
    // must decode alike.
    std::int32_t b = Res::addStr(reinterpret_cast<const signed char*>(text));
    for (std::int32_t id : {a, b}) {
        String* s = Res::getStr(id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetLength(), 5);
        EXPECT_EQ(s->CharAt(2), u'\u00F6');
        EXPECT_EQ(s->CharAt(3), u'\u00DF');
    }
}

TEST_F(ResTest, ObjectsAreHeldAndReleasedByTheRegistry) {
    Vector* list = new Vector();
    GnoObject* plain = new GnoObject();
    std::int32_t listId = Res::addRes(list);
    std::int32_t plainId = Res::addRes(plain);
    EXPECT_TRUE(Res::isObject(listId));
    EXPECT_EQ(Res::getRes(listId), list);
    EXPECT_EQ(Res::getList(listId), list);
    // The entry is an object but no Vector, so the look-up must check the class and not only the
    // kind of entry.
    EXPECT_EQ(Res::getList(plainId), nullptr); // not a list
    EXPECT_EQ(Res::getList(Res::Str_Ok), nullptr);
    Res::free(listId);
    Res::freeAll();
    EXPECT_EQ(Res::getRes(listId), list); // objects are not lazily loaded: free keeps them
    // Both are deleted by the class finaliser (LeakSanitizer checks).
}

TEST(ResLifecycle, AfterFinalisationNothingAnswersAndNothingIsKept) {
    // Starts and ends the registry by hand, since this test looks at the state after the end.
    Res::static_ctor();
    Res::static_dtor();
    EXPECT_EQ(Res::resources, nullptr);
    // With the table gone, even the fixed ids must answer null rather than reach into it.
    EXPECT_EQ(Res::getStr(Res::Str_Ok), nullptr);
    EXPECT_EQ(Res::getRes(Res::Null), nullptr);
    EXPECT_EQ(Res::addStr("late"), Res::Null); // released at once, not kept
    EXPECT_EQ(Res::getStr(Res::Null), nullptr);
}

TEST(ResStringTest, ReplaceSwapsTheArray) {
    ResString r(new String("a"));
    EXPECT_EQ(r.getType(), 1);
    // get() and getStrings() give the same array; only the type differs.
    EXPECT_EQ(reinterpret_cast<String**>(r.get()), r.getStrings());
    r.replace(new String("b"));
    // The array is fetched anew, since the one from before the replacement is no longer the
    // entry's. A single string is wrapped in an array of length 1.
    ASSERT_EQ(arrLen(r.getStrings()), 1);
    EXPECT_EQ(utf8(r.getStrings()[0]), "b");
}

} // namespace
