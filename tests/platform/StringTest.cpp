/*
 * Checks the string class at its edges: conversion between UTF-8 and UTF-16, searching and
 * cutting, and appending numbers. Malformed bytes and positions out of range must give a defined
 * answer, not an error. Each test builds its own strings and shares nothing with the others.
 */
#include "Osp/Base/String.h"

#include <gtest/gtest.h>

using Osp::Base::String;

// Malformed input becomes U+FFFD, so converting back yields its three bytes EF BF BD and not the
// original ones. The overlong pair C0 80 gives one replacement, not two, and no NUL. A character
// above U+FFFF takes two units: U+1F3A4 is D83C DFA4.
TEST(String, Utf8RoundTripAndMalformedBytes) {
    struct Case {
        const char* utf8;
        std::u16string utf16;
        const char* back;
    };
    const Case cases[] = {
        {"Aufnahme", u"Aufnahme", "Aufnahme"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
        {"\xE2\x82\xAC", u"\u20AC", "\xE2\x82\xAC"},
        {"\xF0\x9F\x8E\xA4", u"\U0001F3A4", "\xF0\x9F\x8E\xA4"},
        {"a\x80"
         "b",
         u"a\uFFFDb",
         "a\xEF\xBF\xBD"
         "b"},                                   // stray continuation byte
        {"\xC3", u"\uFFFD", "\xEF\xBF\xBD"},     // cut two-byte form
        {"\xC0\x80", u"\uFFFD", "\xEF\xBF\xBD"}, // overlong NUL
    };
    for (const auto& c : cases) {
        String s(c.utf8);
        EXPECT_EQ(s.Utf16(), c.utf16) << c.utf8;
        EXPECT_EQ(s.ToUtf8(), c.back) << c.utf8;
    }
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).GetLength(), 0);
}

TEST(String, SearchCompareAndSubstrings) {
    String s("/Res/no_effect_73_45_94_148.png");
    EXPECT_EQ(s.IndexOf(u'_'), 7);
    EXPECT_EQ(s.LastIndexOf(u'_'), 23);
    EXPECT_EQ(s.IndexOf(String("png")), 28);
    EXPECT_EQ(s.IndexOf(String("gif")), -1);
    EXPECT_TRUE(s.StartsWith(String("/Res/")));
    EXPECT_TRUE(s.EndsWith(String(".png")));
    // The second argument is a length, not an end: 9 characters from position 5 reach up to
    // position 13.
    EXPECT_EQ(s.SubString(5, 9), String("no_effect"));
    EXPECT_EQ(s.SubString(28), String("png"));
    EXPECT_EQ(s.SubString(99).GetLength(), 0);
    EXPECT_EQ(s.CharAt(-1), 0);
    EXPECT_EQ(s.CharAt(1000), 0);
    // The argument false ignores case, here also for letters outside ASCII.
    EXPECT_TRUE(String("\xC3\x89T\xC3\x89").Equals(String("\xC3\xA9t\xC3\xA9"), false));
    EXPECT_FALSE(String("abc").Equals(String("ABC")));
    EXPECT_LT(String("abc").CompareTo(String("abd")), 0);
    EXPECT_EQ(String("ab").CompareToIgnoreCase(String("AB")), 0);
}

TEST(String, AppendNumbers) {
    String s("n=");
    // The smallest 32-bit number has no positive counterpart, so code that negates before writing
    // digits would overflow. It is spelt as a difference because 2147483648 does not fit an int.
    s.Append(std::int32_t{-2147483647 - 1}).Append(u' ').Append(std::int32_t{42});
    EXPECT_EQ(s, String("n=-2147483648 42"));
    EXPECT_EQ(String().Append(0.5), String("0.5"));
    EXPECT_EQ(String("ac").Insert(String("b"), 1), String("abc"));
}
