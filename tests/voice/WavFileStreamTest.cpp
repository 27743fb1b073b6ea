/*
 * Checks WavFile on open C streams and plain byte arrays: which rate and sample count may be
 * loaded, which headers count as canonical, and how samples are written and read in blocks.
 * Streams come from tmpfile(), so the tests rewind between writing and reading and close them by
 * hand. Damaged files are made by copying only the first bytes of a good one. The last test passes
 * in the work buffers and looks into them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/WavFile.h"
#include "voice/WavProps.h"

namespace {

// toByteArray() hands over an array that the caller must free, so the bytes are copied into a
// vector first.
std::vector<unsigned char> header(WavProps props) {
    signed char* h = props.toByteArray();
    std::vector<unsigned char> b(h, h + WavFile::HEADER_SIZE);
    deleteArrFunc(h);
    return b;
}

} // namespace

TEST(WavFileStream, LoaderRule) {
    struct Case {
        std::int32_t rate, n;
        bool ok;
    };
    // Both rates are limited to 60 seconds: 480000 samples at 8000 Hz and 960000 at 16000 Hz. The
    // lower limit is one output sample, which takes two input samples at 16000 Hz.
    for (const Case& c : std::vector<Case>{{8000, 1, true},
                                           {8000, 0, false},
                                           {8000, 480000, true},
                                           {8000, 480001, false},
                                           {8000, -5, false},
                                           {16000, 1, false},
                                           {16000, 2, true},
                                           {16000, 960000, true},
                                           {16000, 960001, false},
                                           {11025, 10, false},
                                           {0, 0, false}})
        EXPECT_EQ(WavFile::isLoadable(c.rate, c.n), c.ok) << c.rate << " Hz, " << c.n;
}

TEST(WavFileStream, CanonicalHeaders) {
    EXPECT_TRUE(WavFile::isCanonical(header(WavProps(10, 8000)).data(), 44));
    EXPECT_TRUE(WavFile::isCanonical(header(WavProps(10, 16000)).data(), 44));
    EXPECT_FALSE(WavFile::isCanonical(header(WavProps(10, 8000)).data(), 43));
    EXPECT_FALSE(WavFile::isCanonical(nullptr, 44));
    EXPECT_FALSE(WavFile::isCanonical(header(WavProps(10, 11025)).data(), 44));
    EXPECT_FALSE(WavFile::isCanonical(header(WavProps(480001, 8000)).data(), 44));
    // These three headers are consistent in themselves, for example 8000 * 2 channels * 2 bytes =
    // 32000 bytes per second, so they are refused for their format and not for a contradiction.
    EXPECT_FALSE(WavFile::isCanonical(header(WavProps(1, 2, 8000, 32000, 4, 16, 10)).data(), 44)); // stereo
    EXPECT_FALSE(WavFile::isCanonical(header(WavProps(1, 1, 8000, 24000, 3, 24, 10)).data(), 44)); // 24-bit
    EXPECT_FALSE(WavFile::isCanonical(header(WavProps(3, 1, 8000, 16000, 2, 16, 10)).data(), 44)); // float tag
    // Rates whose byte rate does not fit 32 bits are compared without overflow (UBSan checks).
    for (std::int32_t rate : {1 << 30, 0x7FFFFFFF, -(1 << 30)}) {
        EXPECT_FALSE(WavFile::isCanonical(header(WavProps(1, 1, rate, rate, 2, 16, 10)).data(), 44)) << rate;
        // Doubled as unsigned, which wraps by definition, so the test causes no overflow itself:
        // 0x7FFFFFFF becomes 0xFFFFFFFE, stored as -2. A check that multiplied in 32 bits would
        // find this byte rate matching.
        EXPECT_FALSE(WavFile::isCanonical(
            header(WavProps(1, 1, rate, static_cast<std::int32_t>(2u * rate), 2, 16, 10)).data(), 44))
            << rate;
    }
    std::vector<unsigned char> list = header(WavProps(10, 8000));
    // Byte 36 is where the tag of the data chunk stands in a 44-byte header. Another chunk there
    // means that the samples do not start at byte 44.
    std::memcpy(list.data() + 36, "LIST", 4);
    EXPECT_FALSE(WavFile::isCanonical(list.data(), 44));
}

TEST(WavFileStream, WritesAndReadsStreamsInBlocks) {
    // Two full blocks and a partial one, so both the block boundary and the short last block are
    // covered.
    std::vector<std::int32_t> v = voicetest::tone(2 * WavFile::BLOCK_SAMPLES + 7);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WavFile::write8Khz(f, v.data(), static_cast<std::int32_t>(v.size())));
    EXPECT_EQ(std::ftell(f), static_cast<long>(44 + 2 * v.size()));

    std::rewind(f);
    std::int32_t* back = WavFile::read8Khz(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(voicetest::toVector(back), v);
    deleteArrFunc(back);

    std::rewind(f);
    std::int32_t rate = 0;
    std::vector<std::int16_t> raw;
    ASSERT_TRUE(WavFile::read(f, rate, raw));
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(std::vector<std::int32_t>(raw.begin(), raw.end()), v);

    // Cut short after 50 of its samples: those 50 come back, by both readers.
    std::rewind(f);
    // The header still announces the full count, but only 100 bytes, or 50 samples, follow it.
    std::vector<unsigned char> bytes(44 + 100);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    back = WavFile::read8Khz(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(voicetest::toVector(back), std::vector<std::int32_t>(v.begin(), v.begin() + 50));
    deleteArrFunc(back);
    std::rewind(f);
    ASSERT_TRUE(WavFile::read(f, rate, raw));
    EXPECT_EQ(std::vector<std::int32_t>(raw.begin(), raw.end()), std::vector<std::int32_t>(v.begin(), v.begin() + 50));
    std::fclose(f);

    // Only the header: nothing comes back and the output is kept.
    f = std::tmpfile();
    // The extra byte is half a sample, which must not count as one.
    std::fwrite(bytes.data(), 1, 44 + 1, f);
    std::rewind(f);
    EXPECT_EQ(WavFile::read8Khz(f), nullptr);
    std::rewind(f);
    // Filled beforehand, so that a failed read which cleared or resized the vector would be
    // noticed.
    raw.assign(2, 5);
    EXPECT_FALSE(WavFile::read(f, rate, raw));
    EXPECT_EQ(raw, std::vector<std::int16_t>(2, 5));
    std::fclose(f);
}

TEST(WavFileStream, FullDiskFailsTheWrite) {
    // On Linux each write to this device fails as if the disk were full. The 244 bytes written
    // here may fit in the stream's own buffer, where fwrite still succeeds, so the error can stay
    // hidden until a flush. The writer has to bring it out before it returns.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full here";
    std::vector<std::int32_t> v = voicetest::tone(100);
    EXPECT_FALSE(WavFile::write8Khz(full, v.data(), 100));
    std::fclose(full);
    // Saving by path must also fail cleanly when the file cannot be created: an empty path here, a
    // missing folder below.
    EXPECT_FALSE(WavFile::save8Khz("", v.data(), 100));
    EXPECT_FALSE(WavFile::save8Khz("/no/such/folder/x.wav", v.data(), 100));
}

TEST(WavFileStream, WorkBuffersOfTheCallerAreUsedOrRefused) {
    std::int32_t samples[] = {1, -2, 30000};
    // The header arrays come from newArr, so their length can be asked for and one that is a byte
    // short can be refused.
    ArrPtr<signed char> hdr(newArr<signed char>(WavFile::HEADER_SIZE));
    ArrPtr<signed char> small(newArr<signed char>(WavFile::HEADER_SIZE - 1));
    std::vector<signed char> block(WavFile::BLOCK_BYTES);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // Refused without touching the stream: no header array, one too short, no block.
    for (WavFile::Buffers work : {WavFile::Buffers{nullptr, block.data()}, WavFile::Buffers{small.get(), block.data()},
                                  WavFile::Buffers{hdr.get(), nullptr}}) {
        EXPECT_FALSE(WavFile::write(f, samples, 3, 8000, work));
        EXPECT_EQ(std::ftell(f), 0);
        EXPECT_EQ(WavFile::read8Khz(f, work), nullptr);
    }
    // Written and read back through the caller's buffers, which then hold the last header and block.
    WavFile::Buffers work{hdr.get(), block.data()};
    ASSERT_TRUE(WavFile::write(f, samples, 3, 8000, work));
    EXPECT_EQ(std::vector<unsigned char>(hdr.get(), hdr.get() + WavFile::HEADER_SIZE), header(WavProps(3, 8000)));
    std::rewind(f);
    // Wiped so that the bytes checked below must come from the read and cannot be left over from
    // the write.
    std::memset(block.data(), 0, block.size());
    ArrPtr<std::int32_t> back(WavFile::read8Khz(f, work));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::vector<std::int32_t>(back.get(), back.get() + arrLen(back.get())),
              (std::vector<std::int32_t>{1, -2, 30000}));
    // The third sample starts at byte 2 * 2 = 4 of the block.
    EXPECT_EQ(static_cast<unsigned char>(block[4]), 0x30u); // 30000 = 0x7530, little-endian
    EXPECT_EQ(static_cast<unsigned char>(block[5]), 0x75u);
    std::fclose(f);
}
