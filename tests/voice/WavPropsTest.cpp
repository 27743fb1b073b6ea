/*
 * Pins down the 44-byte WAV header in both directions: toByteArray writes a record's fields into a
 * signed byte array, and the constructor taking such an array reads them back. Most tests build a
 * record, write it, sometimes damage single bytes, and compare the parsed fields with plain
 * integers. Bad input is expected to produce a report rather than stop the work, so the report
 * texts are captured with a ReportLog that has to exist before the call under test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fmk/GnoArray.h"
#include "support/ReportLog.h"
#include "voice/WavProps.h"

namespace {

// Owns one byte array for the length of a scope: the destructor frees p, so an array handed to the
// second constructor must not be freed elsewhere.
struct Bytes {
    explicit Bytes(std::int32_t n) : p(newArr<signed char>(n)) {}
    explicit Bytes(signed char* owned) : p(owned) {}
    ~Bytes() { deleteArrFunc(p); }
    std::vector<int> unsignedBytes() const {
        std::vector<int> v;
        // Goes through unsigned char because the elements are signed: the byte 0xEC would
        // otherwise come out as -20 instead of 236.
        for (std::int32_t i = 0; i < arrLen(p); ++i) v.push_back(static_cast<unsigned char>(p[i]));
        return v;
    }
    signed char* p;
};

// Flattens a record in the argument order of the seven-value constructor, so one vector comparison
// covers all the fields.
std::vector<int> fields(const WavProps& w) {
    return {w.formatTag, w.channels, w.sampleRate, w.byteRate, w.blockAlign, w.bitsPerSample, w.numSamples};
}

} // namespace

TEST(WavProps, HeaderBytesOf100SamplesAt8000) {
    WavProps w(100, 8000);
    Bytes b(w.toByteArray());
    ASSERT_EQ(arrLen(b.p), 44);
    // Multi-byte numbers are little-endian. 100 samples of 2 bytes give a data size of 200 (0xC8),
    // and the RIFF size is 36 more, 236 (0xEC). The rate 8000 is 0x1F40, stored as 40 1F, and the
    // byte rate 16000 is 0x3E80.
    std::vector<int> expected = {'R', 'I', 'F', 'F', 0xEC, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                 ' ', 16,  0,   0,   0,    1, 0,   1,   0,   0x40, 0x1F, 0,   0,   0x80, 0x3E,
                                 0,   0,   2,   0,   16,   0, 'd', 'a', 't', 'a',  0xC8, 0,   0,   0};
    EXPECT_EQ(b.unsignedBytes(), expected);
}

TEST(WavProps, ConstructorsSetTheirFields) {
    WavProps def;
    EXPECT_EQ(fields(def), (std::vector<int>{1, 1, 16000, 32000, 2, 16, -1}));
    EXPECT_EQ(fields(WavProps(7)), (std::vector<int>{1, 1, 16000, 32000, 2, 16, 7}));
    EXPECT_EQ(fields(WavProps(7, 8000)), (std::vector<int>{1, 1, 8000, 16000, 2, 16, 7}));
    WavProps seven(3, 2, 44100, 1, 4, 24, 99);
    EXPECT_EQ(fields(seven), (std::vector<int>{3, 2, 44100, 1, 4, 24, 99}));
    EXPECT_EQ(fields(WavProps(&seven)), fields(seven));
    // Replacing only the count keeps the copied byte rate of 1, however odd it is.
    EXPECT_EQ(fields(WavProps(&seven, 5)), (std::vector<int>{3, 2, 44100, 1, 4, 24, 5}));
    // A new rate also replaces the byte rate with twice that rate, 2 x 11025 = 22050; the copied
    // block align of 4 plays no part in it.
    EXPECT_EQ(fields(WavProps(&seven, 5, 11025)), (std::vector<int>{3, 2, 11025, 22050, 4, 24, 5}));
}

TEST(WavProps, DefaultRecordWrites16kHz) {
    WavProps w;
    // A default record holds a count of -1, so a real one is set before writing.
    w.numSamples = 16000;
    Bytes b(44);
    w.toByteArray(b.p, 0);
    WavProps back(b.p);
    EXPECT_EQ(back.sampleRate, 16000);
    EXPECT_EQ(back.byteRate, 32000);
    EXPECT_EQ(back.numSamples, 16000);
}

TEST(WavProps, ParseGivesBackWhatWasWritten) {
    for (auto [n, rate] :
         std::vector<std::pair<int, int>>{{1, 8000}, {160000, 8000}, {480000, 8000}, {320000, 16000}}) {
        WavProps w(n, rate);
        Bytes b(44);
        w.toByteArray(b.p, 0);
        EXPECT_EQ(fields(WavProps(b.p)), fields(w)) << n << " at " << rate;
    }
}

TEST(WavProps, WritesAtAnOffsetAndRefusesTooSmallTargets) {
    WavProps w(10, 8000);
    // Exactly enough room: 6 bytes of offset plus 44 of header.
    Bytes big(50);
    w.toByteArray(big.p, 6);
    EXPECT_EQ(big.p[6], 'R');
    EXPECT_EQ(big.p[49], 0); // the data size 20 ends at 46..49: 20, 0, 0, 0
    EXPECT_EQ(big.p[46], 20);
    EXPECT_EQ(big.p[5], 0);

    // 44 bytes at offset 1 and a 43-byte array do not fit: nothing is written.
    for (auto [size, offset] : std::vector<std::pair<int, int>>{{44, 1}, {43, 0}, {44, -1}}) {
        Bytes small(size);
        w.toByteArray(small.p, offset);
        for (int v : small.unsignedBytes()) EXPECT_EQ(v, 0) << size << "@" << offset;
    }
    w.toByteArray(nullptr, 0); // no target: nothing happens
}

TEST(WavProps, OutOfRangeCountsAreStillWritten) {
    // Zero, negative and over-a-minute counts are reported but written as held.
    for (int n : {0, -1, 480001}) {
        WavProps w(n, 8000);
        Bytes b(44);
        w.toByteArray(b.p, 0);
        EXPECT_EQ(b.p[0], 'R');
        // A count of -1 is stored as a data size of -2, and halving with the sign kept brings back
        // -1.
        EXPECT_EQ(WavProps(b.p).numSamples, n);
    }
}

TEST(WavProps, OddAndNegativeDataSizes) {
    WavProps w(10, 8000);
    Bytes b(44);
    w.toByteArray(b.p, 0);
    b.p[40] = 21; // odd size rounds down
    EXPECT_EQ(WavProps(b.p).numSamples, 10);
    b.p[40] = 0;
    // Byte 43 is the highest byte of the data size, so with the lower ones zero the size reads as
    // -2147483648 and the count as -1073741824.
    b.p[43] = static_cast<signed char>(0x80); // top bit set: negative count, value kept
    EXPECT_EQ(WavProps(b.p).numSamples, static_cast<std::int32_t>(0x80000000u) >> 1);
}

TEST(WavProps, DamagedHeadersParseToTheirFields) {
    Bytes zeros(44);
    EXPECT_EQ(fields(WavProps(zeros.p)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));

    Bytes shortArr(43);
    WavProps(10, 8000).toByteArray(shortArr.p, 0); // refused: stays zero
    // Byte 24 is the low byte of the sample rate. Reading fields from the short array would show a
    // rate of 64 here instead of 0.
    shortArr.p[24] = 0x40;
    EXPECT_EQ(fields(WavProps(shortArr.p)), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    // The cast picks the byte array constructor, since a bare nullptr would fit the one taking a
    // WavProps pointer too.
    EXPECT_EQ(fields(WavProps(static_cast<signed char*>(nullptr))), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));

    // Wrong magic words are reported but the fields are still read.
    Bytes b(44);
    WavProps(10, 11025).toByteArray(b.p, 0);
    b.p[0] = 'X';
    b.p[36] = 'X';
    WavProps damaged(b.p);
    EXPECT_EQ(damaged.sampleRate, 11025);
    EXPECT_EQ(damaged.numSamples, 10);
}

TEST(WavProps, EveryFailedCheckIsReportedWithItsCode) {
    struct Case {
        const char* what;
        int at;           // byte changed in a good header (-1: none)
        signed char to;   // its new value
        std::int32_t len; // array length
        const char* report;
    } cases[] = {
        {"short array", -1, 0, 43, "shorter than 44 bytes (check 1)"},
        {"RIFF", 0, 'X', 44, "no \"RIFF\" tag (check 2)"},
        {"WAVE", 8, 'X', 44, "no \"WAVE\" tag (check 3)"},
        {"fmt", 12, 'X', 44, "no \"fmt \" chunk at byte 12 (check 4)"},
        {"fmt size", 16, 18, 44, "the \"fmt \" chunk is not 16 bytes long (check 5)"},
        {"stereo", 22, 2, 44, "not 16-bit mono PCM (with its byte rate and block align) (check 6)"},
        {"data", 36, 'X', 44, "no \"data\" chunk at byte 36 (check 7)"},
        {"no samples", 40, 0, 44, "the sample count is not within 1 sample .. 60 s at its rate (check 9)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b(c.len);
        // The 43-byte case stays all zero, as a header would not fit.
        if (c.len >= 44) WavProps(10, 8000).toByteArray(b.p, 0);
        if (c.at >= 0) b.p[c.at] = c.to;
        // Created after the header is written, so only reports from the parse are counted, and one
        // damaged spot must give exactly one line.
        testsupport::ReportLog log;
        WavProps parsed(b.p);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], std::string("WAV header: ") + c.report);
    }
    // Writing: no room at the offset, a count beyond a minute.
    testsupport::ReportLog log;
    Bytes small(43);
    WavProps(10, 8000).toByteArray(small.p, 0);
    Bytes b(44);
    // 61 seconds are 488000 samples, above the limit of 480000 at this rate.
    WavProps(8000 * 61, 8000).toByteArray(b.p, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"WAV header: no room for the header at this offset (check 11)",
                                                   "WAV header: the sample count to write is not within 1 sample .. "
                                                   "60 s at its rate (check 12)"}));
    // A good header says nothing.
    Bytes good(44);
    WavProps(10, 16000).toByteArray(good.p, 0);
    WavProps parsed(good.p);
    // Still the two lines from the writes above: neither writing nor parsing the good header added
    // one.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(WavProps, MessageLivesBetweenClassStartAndShutDown) {
    WavProps::static_ctor();
    ASSERT_NE(WavProps::msg, nullptr);
    EXPECT_TRUE(WavProps::msg->IsEmpty());
    WavProps::static_dtor();
    EXPECT_EQ(WavProps::msg, nullptr);
}
