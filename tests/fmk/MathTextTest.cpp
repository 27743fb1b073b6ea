// The clock, integer and fixed-point maths, the random generator and the text helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Osp/System/SystemTime.h"
#include "fmk/Calendar.h"
#include "fmk/GnoArray.h"
#include "fmk/Math.h"
#include "fmk/MathUtils.h"
#include "fmk/Random.h"
#include "fmk/Rnd.h"
#include "fmk/StrUtils.h"
#include "fmk/StringBuffer.h"
#include "fmk/System.h"

using Osp::Base::String;

namespace {
// toString hands over a new String that the caller must delete, so its text is copied into a
// std::string before the String goes.
std::string text(StringBuffer& sb) {
    String* s = sb.toString();
    std::string t = s->ToUtf8();
    delete s;
    return t;
}
} // namespace

TEST(System, ClockIsTheUptimeCutTo32Bits) {
    using Osp::System::SystemTime;
    // The test clock is static state that outlasts this test. The destructor puts the real clock
    // back even if the body is left early, so later tests don't run on a frozen time.
    struct RealClockAfterwards {
        ~RealClockAfterwards() { SystemTime::UseRealClock(); }
    } restore;
    SystemTime::SetTestClock(1234);
    EXPECT_EQ(System::currentTimeMillis(), 1234);
    EXPECT_EQ(GETUPTIMEMS(), 1234);
    SystemTime::AdvanceTestClock(10);
    EXPECT_EQ(System::currentTimeMillis(), 1244);
    SystemTime::SetTestClock(0x1'8000'0005LL); // low 32 bits, read as signed
    // The cut drops the bit above the low word and leaves 0x80000005, which is -2147483643 as a
    // signed value. Callers can therefore see the time jump from positive to negative.
    EXPECT_EQ(System::currentTimeMillis(), static_cast<std::int32_t>(0x80000005u));
    EXPECT_EQ(GETTIMEMS(), static_cast<std::int32_t>(0x80000005u));
    SystemTime::UseRealClock();
    std::int32_t a = System::currentTimeMillis();
    std::int32_t b = System::currentTimeMillis();
    // Two readings may fall in the same millisecond, so equality has to pass as well.
    EXPECT_GE(b, a);
}

TEST(Math, CosineTableAsGiven) {
    // The table has one entry per degree from 0 to 90, each the cosine times 10000; hence 91
    // entries.
    Math::initCosTable();
    ASSERT_NE(Math::cosTable, nullptr);
    ASSERT_EQ(arrLen(Math::cosTable), 91);
    // The six entries that differ from plain rounding, and a few landmarks.
    const std::pair<int, int> special[] = {{7, 9926}, {31, 8571}, {35, 8191}, {39, 7772}, {77, 2249},
                                           {89, 174}, {0, 10000}, {45, 7071}, {60, 5000}, {90, 0}};
    for (auto [d, v] : special) EXPECT_EQ(Math::cosTable[d], v) << d;
    // These degrees are off by one from the rounded cosine, in either direction: 7 degrees gives
    // 9925.46 but is stored as 9926, while 89 gives 174.52 and is stored as 174. A table
    // regenerated by plain rounding would fail here.
    const std::set<int> odd = {7, 31, 35, 39, 77, 89};
    for (int d = 0; d <= 90; d++) {
        int rounded = static_cast<int>(std::floor(std::cos(d * M_PI / 180.0) * 10000.0 + 0.5));
        EXPECT_EQ(std::abs(Math::cosTable[d] - rounded), odd.count(d) ? 1 : 0) << d;
        // Strictly falling values mean that no two degrees share an entry, so looking up a stored
        // cosine points to a single degree.
        if (d > 0) {
            EXPECT_LT(Math::cosTable[d], Math::cosTable[d - 1]);
        }
    }
    // Disposing clears the pointer as well as the table. The null is what lets the next cos call
    // notice that it has to build the table again.
    Math::dispose();
    EXPECT_EQ(Math::cosTable, nullptr);
    EXPECT_EQ(Math::cos(45), 7071); // rebuilt on first use
    EXPECT_NE(Math::cosTable, nullptr);
}

TEST(Math, CosSinTangents) {
    struct Case {
        int degrees, cos, sin;
    };
    // The table covers one quadrant, so other angles depend on reduction by full turns and on
    // signs: 420 is 60, and 210 is 30 with both signs turned. INT32_MIN leaves -128 degrees after
    // whole turns and INT32_MAX leaves 127; the former has no positive counterpart in 32 bits, so
    // negating it first would overflow.
    const Case cases[] = {
        {0, 10000, 0},      {30, 8660, 5000},  {-90, 0, -10000},          {90, 0, 10000},
        {120, -5000, 8660}, {180, -10000, 0},  {210, -8660, -5000},       {270, 0, -10000},
        {300, 5000, -8660}, {359, 9998, -174}, {360, 10000, 0},           {420, 5000, 8660},
        {-30, 8660, -5000}, {-720, 10000, 0},  {INT32_MIN, -6157, -7880}, {INT32_MAX, -6018, 7986},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math::cos(c.degrees), c.cos) << c.degrees;
        EXPECT_EQ(Math::sin(c.degrees), c.sin) << c.degrees;
    }
    EXPECT_EQ(Math::tg(45), 1);
    EXPECT_EQ(Math::tg(30), 0); // integer quotient
    // The scaled values are divided as integers: sin 80 over cos 80 is 9848 / 1736, and the
    // fraction of 5.67 is dropped.
    EXPECT_EQ(Math::tg(80), 5);
    EXPECT_EQ(Math::ctg(10), 5);
    EXPECT_EQ(Math::ctg(135), -1);
    // The divisor is exactly 0 at these angles, and the result is defined as 0.
    EXPECT_EQ(Math::tg(90), 0); // no division by zero
    EXPECT_EQ(Math::ctg(180), 0);
}

TEST(Math, ArcCosAndArcSin) {
    struct Case {
        int value, arccos;
    };
    // The result is the degree whose table entry lies closest to the value. For 5075 the distance
    // is 75 to both neighbours, 5150 and 5000, and the lower degree wins; one step up or down
    // settles it. Values beyond 10000 or -10000 end at 0 or 180, and INT32_MIN shows that the
    // distance or sign handling must not overflow.
    const Case cases[] = {
        {10000, 0},   {0, 90},       {-10000, 180},    {5000, 60},
        {-5000, 120}, {7071, 45},    {9999, 0},                  // tie between 10000 (0) and 9998 (1): the lower index
        {5075, 59},                                              // tie between 5150 (59) and 5000 (60)
        {5076, 59},   {5074, 60},    {87, 89},         {86, 90}, // 87 ties 174 (89) and 0 (90)
        {20000, 0},   {-20000, 180}, {INT32_MIN, 180},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math::arccos(c.value), c.arccos) << c.value;
        // arcsin is the complement of arccos, so it runs from 90 down to -90 and inherits the same
        // tie rule.
        EXPECT_EQ(Math::arcsin(c.value), 90 - c.arccos) << c.value;
    }
    EXPECT_EQ(Math::arcsin(5000), 30);
}

TEST(Math, BinarySearchForClosest) {
    const std::int32_t asc[] = {0, 10, 20, 30, 40};
    const std::int32_t desc[] = {40, 30, 20, 10, 0};
    struct Case {
        const std::int32_t* array;
        int from, to, value;
        bool ascending;
        int index;
    };
    // The range includes from and excludes to. A tie goes to the lower index whatever the sort
    // order: 5 lies midway between 0 and 10 and gives index 0, and 15 in the descending array
    // gives index 2, the entry 20. Values outside the range give its nearest end, and the empty
    // range 2..2 returns from itself, which need not be a match.
    const Case cases[] = {
        {asc, 0, 5, 20, true, 2},   {asc, 0, 5, 5, true, 0},    {asc, 0, 5, 6, true, 1},    {asc, 0, 5, 35, true, 3},
        {asc, 0, 5, 36, true, 4},   {asc, 0, 5, -99, true, 0},  {asc, 0, 5, 99, true, 4},   {asc, 0, 5, 40, true, 4},
        {asc, 0, 5, 0, true, 0},    {asc, 2, 2, 7, true, 2},    {asc, 3, 4, 0, true, 3},    {asc, 1, 3, 15, true, 1},
        {desc, 0, 5, 15, false, 2}, {desc, 0, 5, 14, false, 3}, {desc, 0, 5, 30, false, 1}, {desc, 0, 5, 99, false, 0},
        {desc, 0, 5, -1, false, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math::search2(c.array, c.from, c.to, c.value, c.ascending), c.index)
            << c.value << " in " << c.from << ".." << c.to;
    }
    EXPECT_EQ(Math::search(asc, 0, 5, 20, true), 2);
    EXPECT_EQ(Math::search(asc, 0, 5, 14, true), 1);
    EXPECT_EQ(Math::search(asc, 0, 5, 99, true), 4);
    EXPECT_EQ(Math::search(asc, 0, 5, -5, true), 0);
    // As with search2, an empty range returns from.
    EXPECT_EQ(Math::search(asc, 3, 3, 5, true), 3);
}

TEST(MathUtils, SmallHelpers) {
    EXPECT_EQ(MathUtils::getClosest(10, 20, 15), 20); // a tie gives b
    EXPECT_EQ(MathUtils::getClosest(10, 20, 14), 10);
    EXPECT_EQ(MathUtils::getClosest(10, 20, 16), 20);
    EXPECT_EQ(MathUtils::getClosest(-5, 5, -100), -5);
    // The distances are 2147483648 and 2147483647. The first doesn't fit in a signed 32-bit word,
    // so a plain int subtraction would wrap and could pick the wrong side.
    EXPECT_EQ(MathUtils::getClosest(INT32_MIN, INT32_MAX, 0), INT32_MAX);
    EXPECT_EQ(MathUtils::min(3, -1, 2), -1);
    EXPECT_EQ(MathUtils::max(3, -1, 2), 3);
    EXPECT_EQ(MathUtils::min(4, 5), 4);
    EXPECT_EQ(MathUtils::max(4, 5), 5);
    EXPECT_EQ(MathUtils::abs(-7), 7);
    EXPECT_EQ(MathUtils::sqr(-12), 144);
    EXPECT_EQ(Math::abs(-3), 3);
    EXPECT_EQ(Math::min(2, 9), 2);
    EXPECT_EQ(Math::max(2, 9), 9);
    EXPECT_EQ(Math::sqrt(2.0), std::sqrt(2.0));
}

// Expected values computed independently (a few lines of Python on unbounded integers, masked
// to 32 bits) from the generator's definition.
TEST(Rnd, FixedSequences) {
    struct Case {
        const char* name;
        Rnd rnd;
        std::vector<std::int32_t> draws;
    };
    Case cases[] = {
        // Draw 10 sets the carry to -1, and draws 11 to 17 add it back in.
        {"default",
         Rnd(),
         {-435416739, 1870505447, 1037754587, -1065486076, 1931515889, 1352672086, -1816256317, -518896242, 2124761448,
          -1181106689, -731218530, -353511902, 1456376028, 1825961221, -178289613, 10000743, 2092617098}},
        {"seed 123456789", Rnd(123456789), {-435416739, 1870505447, 1037754587}},
        {"seed 42", Rnd(42), {-558873486, 1747048700, 914297840}},
        {"y = 0", Rnd(1, 0, 3), {560847073, 1121694142, 1682541214, -2036657234}},
    };
    // The loop takes a reference so that the draws advance the generator stored in the table; its
    // state is inspected after the loop.
    for (Case& c : cases) {
        for (std::int32_t expected : c.draws) EXPECT_EQ(c.rnd.nextInt(), expected) << c.name;
    }
    // With y = 0 the xorshift word stays 0; the sum still moves through x and w.
    EXPECT_EQ(cases[3].rnd.y, 0u);
    EXPECT_EQ(cases[3].rnd.w, 74608889u);

    Rnd r;
    r.nextInt();
    r.nextInt();
    // This is the same sequence that the default constructor starts, so the first default draw
    // must come back, with nothing left over from the two draws before.
    r.init(123456789); // a fresh seed restarts the sequence
    EXPECT_EQ(r.nextInt(), -435416739);
    Rnd l;
    EXPECT_EQ(l.nextLong(), 1870505447); // the second of two draws
}

TEST(Rnd, DerivedDraws) {
    Rnd d;
    // The first draw, -435416739, divided by 2^32 gives this value, so results are centred on zero
    // and not in 0 to 1.
    EXPECT_DOUBLE_EQ(d.nextDouble(), -0.10137836310631798);
    Rnd f;
    EXPECT_FLOAT_EQ(f.nextFloat(), -0.10137838125228882f);
    Rnd ten;
    // The limit itself can be drawn, so the divisor is 11. The draw loses its sign bit first:
    // -435416739 becomes 1712066909, and its remainder by 11 is 3.
    const std::int32_t firstTen[] = {3, 8, 1, 7, 6};
    for (std::int32_t v : firstTen) EXPECT_EQ(ten.nextInt(10), v);
}

TEST(Rnd, RangesAreInclusive) {
    struct Case {
        std::int32_t lo, hi;
    };
    const Case cases[] = {{0, 0}, {0, 10}, {880, 1080}, {-5, 5}, {7, 7}};
    for (const Case& c : cases) {
        Rnd r(c.lo * 31 + c.hi);
        std::set<std::int32_t> seen;
        // The widest case has 201 values, or about 100 draws for each. Seeing the full count
        // proves that both ends are reached, and the fixed seeds make the outcome repeatable.
        for (int i = 0; i < 20000; i++) {
            std::int32_t v = c.lo == 0 ? r.nextInt(c.hi) : r.nextInt(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<std::int32_t>(seen.size()), c.hi - c.lo + 1) << c.lo << ".." << c.hi;
    }
    // The width b - a + 1 is a 32-bit word: a span wider than 2^31 wraps to a negative divisor.
    Rnd wide;
    // The width 4000000001 wraps to -294967295. The masked draw 1712066909 leaves the remainder
    // 237230434, and adding the lower bound gives -1762769566.
    const std::int32_t wrapped[] = {-1762769566, -1899298323, -1847147298, -1802904313};
    for (std::int32_t v : wrapped) EXPECT_EQ(wide.nextInt(-2000000000, 2000000000), v);
    Rnd full; // the whole word: no division by zero, every value is in the span
    // Here the width wraps to 0, so the masked draw is added to the lower bound without a
    // division.
    EXPECT_EQ(full.nextInt(INT32_MIN, INT32_MAX), 1712066909 + INT32_MIN);
    Rnd r;
    EXPECT_EQ(r.nextInt(-1), 0); // an empty range: no division by zero
    for (int i = 0; i < 1000; i++) {
        double dv = r.nextDouble();
        float fv = r.nextFloat();
        ASSERT_GE(dv, -0.5);
        ASSERT_LT(dv, 0.5);
        ASSERT_GE(fv, -0.5f);
        ASSERT_LT(fv, 0.5f);
    }
}

TEST(Random, EmptyCompanion) {
    // The seed has no effect: the draws are 0.
    Random r(99);
    EXPECT_EQ(r.nextInt(), 0);
    EXPECT_EQ(r.nextInt(), 0);
}

TEST(StrUtils, ParseIntsFromNames) {
    struct Case {
        const char16_t* text;
        std::vector<std::int32_t> numbers;
    };
    // A minus sign ends the number before it and starts a new one, so "--5" yields 0 for the first
    // sign and then -5. Leading zeros are read as decimal.
    const Case cases[] = {
        {u"/Res/wheels_15_176_179_64_32.png", {15, 176, 179, 64, 32}},
        {u"/Res/no_effect_73_45_94_148.png", {73, 45, 94, 148}},
        {u"/Res/bmf.png", {}},
        {u"", {}},
        {u"3-4", {3, -4}},
        {u"x16y16", {16, 16}},
        {u"a-b", {0}}, // a lone minus sign is a number without digits
        {u"--5", {0, -5}},
        {u"12", {12}}, // open at the end of the text
        {u"007-0", {7, 0}},
    };
    for (const Case& c : cases) {
        String s(c.text);
        std::int32_t* out = newArr<std::int32_t>(8);
        std::int32_t n = StrUtils::parseInts(&s, out);
        // The count must match before the loop runs, since the loop indexes the expected numbers
        // by it.
        ASSERT_EQ(n, static_cast<std::int32_t>(c.numbers.size())) << s.ToUtf8();
        for (std::int32_t i = 0; i < n; i++) EXPECT_EQ(out[i], c.numbers[i]) << s.ToUtf8();
        deleteArrFunc(out);
    }
    // No more numbers than the output array holds.
    String many("1_2_3_4_5");
    std::int32_t* small = newArr<std::int32_t>(3);
    EXPECT_EQ(StrUtils::parseInts(&many, small), 3);
    EXPECT_EQ(small[2], 3);
    deleteArrFunc(small);
    // A null text returns before the output is needed, so that may be null too.
    EXPECT_EQ(StrUtils::parseInts(nullptr, nullptr), 0);
}

TEST(StrUtils, NumberFormatting) {
    StrUtils::static_ctor();
    ASSERT_NE(StrUtils::HexChars, nullptr);
    EXPECT_EQ(arrLen(StrUtils::HexChars), 16);
    EXPECT_EQ(StrUtils::HexChars[15], u'F');
    struct Case {
        void (*append)(StringBuffer*);
        const char* expected;
    };
    // The width counts the minus sign, and padding goes between sign and digits: -5 at width 3 is
    // "-05". Longer numbers are not cut. The time 3723004 is 3600000 + 2 * 60000 + 3 * 1000 + 4
    // milliseconds. Hours stop at 99, so 400 hours still fill two digits, and an unknown format
    // number appends nothing.
    const Case cases[] = {
        {[](StringBuffer* sb) { StrUtils::appendHexInt(sb, 255); }, "0x000000FF"},
        {[](StringBuffer* sb) { StrUtils::appendHexInt(sb, -1); }, "0xFFFFFFFF"},
        {[](StringBuffer* sb) { StrUtils::appendHexInt(sb, 0x1A2B3C4D); }, "0x1A2B3C4D"},
        {[](StringBuffer* sb) { StrUtils::appendPadded(sb, -5, u'0', 3); }, "-05"},
        {[](StringBuffer* sb) { StrUtils::appendPadded(sb, 5, u'0', 3); }, "005"},
        {[](StringBuffer* sb) { StrUtils::appendPadded(sb, 12345, u'0', 3); }, "12345"},
        {[](StringBuffer* sb) { StrUtils::appendPadded(sb, -5, u' ', 4); }, "-  5"},
        {[](StringBuffer* sb) { StrUtils::appendPadded(sb, INT32_MIN, u'0', 1); }, "-2147483648"},
        {[](StringBuffer* sb) {
             String s("ab");
             StrUtils::appendPadded(sb, &s, u'.', 5);
         },
         "...ab"},
        {[](StringBuffer* sb) { StrUtils::appendShortTimestamp(sb, 3723004, 1); }, "01:02:03.004"},
        {[](StringBuffer* sb) { StrUtils::appendShortTimestamp(sb, 3723004, 2); }, "010203_004"},
        {[](StringBuffer* sb) { StrUtils::appendShortTimestamp(sb, 3723004, 3); }, "010203004"},
        {[](StringBuffer* sb) { StrUtils::appendShortTimestamp(sb, 3723004, 7); }, ""},
        {[](StringBuffer* sb) { StrUtils::appendShortTimestamp(sb, 0, 1); }, "00:00:00.000"},
        {[](StringBuffer* sb) { StrUtils::appendShortTimestamp(sb, 400 * 3600000 + 59999, 1); }, "99:00:59.999"},
    };
    for (const Case& c : cases) {
        StringBuffer sb("[");
        c.append(&sb);
        EXPECT_EQ(text(sb), std::string("[") + c.expected); // appended after what was there
    }
    StrUtils::static_dtor();
    EXPECT_EQ(StrUtils::HexChars, nullptr);
    StringBuffer sb;
    StrUtils::appendHexInt(&sb, 10); // still works without the table
    EXPECT_EQ(text(sb), "0x0000000A");
}

TEST(Calendar, NoFields) {
    // There is one shared instance. It accepts set without storing the value, and get answers -1.
    Calendar* c = Calendar::getInstance();
    EXPECT_EQ(Calendar::getInstance(), c);
    c->set(Calendar::YEAR, 2024);
    EXPECT_EQ(c->get(Calendar::YEAR), -1);
    EXPECT_EQ(c->get(Calendar::MILLISECOND), -1);
    StringBuffer sb;
    // Format 9 is unknown and leaves the buffer alone, while format 6 appends text even though the
    // calendar has no real fields.
    StrUtils::appendDateTimestamp(&sb, 0, 9);
    EXPECT_EQ(sb.length, 0);
    StrUtils::appendDateTimestamp(&sb, 0, 6);
    EXPECT_GT(sb.length, 0);
    Calendar::dispose();
    // A second dispose finds the instance already gone and must do nothing.
    Calendar::dispose();
}
