/*
 * Checks WAV saving and loading by working on both sides of the store: the tests write or read raw
 * bytes in a scratch folder natively, and reach the same files through WavStore under "/Home/".
 * The fixture builds headers and samples by hand, so a header can announce something other than
 * what follows it. From there the tests cover exact bytes, round trips, 16 kHz input averaged down
 * to 8 kHz, refused and truncated files, and saves that fail. WavStore's scratch buffers must
 * exist around each save or load, which the fixture's set-up and tear-down arrange.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Osp/Io/SafeFile.h"
#include "VoiceTestUtil.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"
#include "support/ReportLog.h"
#include "voice/WavProps.h"
#include "voice/WavStore.h"

using voicetest::makeSamples;
using voicetest::Samples;
using voicetest::toVector;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty home folder. The
// folder exists before SetUp() and is removed only after TearDown().
class WavFile : public ::testing::Test {
protected:
    void SetUp() override { WavStore::static_ctor(); }
    void TearDown() override { WavStore::static_dtor(); }

    // A file that can't be opened gives an empty vector rather than an error, so tests compare
    // against contents or a size they know.
    std::vector<unsigned char> readNative(const std::string& name) {
        std::ifstream f(home.native(name), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
    }
    // Opening the stream truncates, so a name can be reused from case to case without old bytes
    // remaining.
    void writeNative(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream f(home.native(name), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A header from WavProps followed by the given 16-bit samples.
    std::vector<unsigned char> wavBytes(WavProps props, const std::vector<std::int32_t>& samples) {
        // The array belongs to the caller: its 44 bytes are copied out, then it is released. The
        // sample count in props is not checked against samples, which lets a test announce 100 and
        // supply 1.
        signed char* h = props.toByteArray();
        std::vector<unsigned char> b(h, h + 44);
        deleteArrFunc(h);
        for (std::int32_t s : samples) {
            // Low byte first, as WAV stores it: -3 becomes FD FF.
            b.push_back(static_cast<unsigned char>(s & 0xFF));
            b.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
        }
        return b;
    }
    bool save(const std::vector<std::int32_t>& v, const char* path) {
        Samples s = makeSamples(v);
        Osp::Base::String p(path);
        return WavStore::save8KhzWav(s.get(), &p);
    }
    Samples load(const char* path) {
        Osp::Base::String p(path);
        // The returned Samples owns the array; a refused load shows as a null one.
        return Samples(WavStore::loadWavTo8Khz(p));
    }
    // No temporary file of a save is left in the data folder.
    bool noTemporaries() {
        // Filled by isTempName() and not used here. The scan covers the top level of the home
        // folder only.
        std::int32_t pid = 0;
        for (const auto& e : std::filesystem::directory_iterator(home.dir))
            if (Osp::Io::SafeFile::isTempName(e.path().filename().string(), "", pid)) return false;
        return true;
    }

    voicetest::HomeFolder home;
};

} // namespace

TEST_F(WavFile, SavedBytesKeepTheLow16Bits) {
    ASSERT_TRUE(save({1, -1, 32767, -32768, 70000}, "/Home/a.wav"));
    // 44 header bytes and five samples of 2 bytes make 54. 70000 is 0x11170, so its low 16 bits
    // are 0x1170, stored as 70 11.
    std::vector<unsigned char> b = readNative("a.wav");
    ASSERT_EQ(b.size(), 54u);
    std::vector<unsigned char> header(b.begin(), b.begin() + 44);
    EXPECT_EQ(header, wavBytes(WavProps(5, 8000), {}));
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 44, b.end()),
              (std::vector<unsigned char>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x70, 0x11}));
    EXPECT_TRUE(noTemporaries());
}

TEST_F(WavFile, RoundTripAcrossChunks) {
    // 10240 samples fill one chunk of 20480 bytes, so the counts sit just below, on and just above
    // that edge. 480000 is a full minute at 8000 Hz, the longest length accepted: 480001 is
    // refused further down.
    for (std::int32_t n : {1, 10239, 10240, 10241, 25000, 480000}) {
        std::vector<std::int32_t> v = voicetest::tone(n, n);
        // Puts the 16-bit extremes at both ends, which tone() does not reach. For n = 1 both lines
        // write the same element and 32767 stays.
        v[0] = -32768;
        v[n - 1] = 32767;
        ASSERT_TRUE(save(v, "/Home/r.wav")) << n;
        EXPECT_EQ(std::filesystem::file_size(home.native("r.wav")), 44u + 2u * n);
        Samples back = load("/Home/r.wav");
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(toVector(back.get()), v) << n;
    }
}

TEST_F(WavFile, SavingReplacesTheOldFileCompletely) {
    ASSERT_TRUE(save(std::vector<std::int32_t>(1000, 5), "/Home/x.wav"));
    ASSERT_TRUE(save({1, 2, 3}, "/Home/x.wav"));
    // 44 + 3 * 2 bytes: nothing of the earlier 2044-byte file may remain behind the new samples.
    EXPECT_EQ(readNative("x.wav").size(), 50u);
    EXPECT_EQ(toVector(load("/Home/x.wav").get()), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(WavFile, Loads16kHzAsPairAverages) {
    writeNative("s.wav", wavBytes(WavProps(5, 16000), {100, 200, -3, -4, 7}));
    // (100 + 200) >> 1 is 150. The shift rounds down, so -3 and -4 give -7 >> 1 = -4, where a
    // division would give -3. The 7 has no partner and is dropped.
    EXPECT_EQ(toVector(load("/Home/s.wav").get()), (std::vector<std::int32_t>{150, -4}));

    // Longer than one chunk of 20480 bytes (5120 output samples).
    std::vector<std::int32_t> v = voicetest::tone(30001, 2);
    writeNative("l.wav", wavBytes(WavProps(30001, 16000), v));
    Samples back = load("/Home/l.wav");
    ASSERT_TRUE(back);
    ASSERT_EQ(arrLen(back.get()), 15000);
    for (int i = 0; i < 15000; ++i) ASSERT_EQ(back.get()[i], (v[2 * i] + v[2 * i + 1]) >> 1) << i;
}

TEST_F(WavFile, SaveAndLoadConvertThroughTheScratchBuffers) {
    // The application's conversions run on WavStore's scratch buffers: without them they refuse.
    ASSERT_TRUE(save({5, 6}, "/Home/s.wav"));
    WavStore::static_dtor();
    EXPECT_FALSE(save({1, 2}, "/Home/s.wav"));
    EXPECT_FALSE(load("/Home/s.wav"));
    // Brings the buffers back for the load below and for TearDown(), which releases them again.
    // Reading 5, 6 also shows that the refused save left the file alone.
    WavStore::static_ctor();
    EXPECT_EQ(toVector(load("/Home/s.wav").get()), (std::vector<std::int32_t>{5, 6}));
}

TEST_F(WavFile, RejectsUnsupportedMissingAndDamagedFiles) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* report; // what the refusal tells the report sink
    };
    std::vector<unsigned char> headerOnly = wavBytes(WavProps(10, 8000), {});
    std::vector<unsigned char> shortHeader(headerOnly.begin(), headerOnly.begin() + 30);
    for (const Case& c : std::vector<Case>{
             {"11025 Hz", wavBytes(WavProps(10, 11025), std::vector<std::int32_t>(10)),
              "not loadable: 11025 Hz, 10 samples"},
             {"44100 Hz", wavBytes(WavProps(10, 44100), std::vector<std::int32_t>(10)), "not loadable: 44100 Hz"},
             {"all-zero header", std::vector<unsigned char>(44 + 20), "not loadable: 0 Hz, 0 samples"},
             {"empty file", {}, "the file ends inside its 44-byte header"},
             {"short header", shortHeader, "the file ends inside its 44-byte header"},
             {"no samples", wavBytes(WavProps(0, 8000), {}), "not loadable: 8000 Hz, 0 samples"},
             {"one sample at 16 kHz", wavBytes(WavProps(1, 16000), {9}), "not loadable: 16000 Hz, 1 samples"},
             {"over a minute", wavBytes(WavProps(480001, 8000), std::vector<std::int32_t>(10)),
              "not loadable: 8000 Hz, 480001 samples"},
             {"negative count", wavBytes(WavProps(-5, 8000), std::vector<std::int32_t>(10)), "not loadable"},
             {"one sample at 16 kHz announced as many", wavBytes(WavProps(100, 16000), {9}),
              "the data ends after 1 of the 100 samples"},
             {"header only", headerOnly, "no samples follow the header, which announces 10"},
         }) {
        writeNative("bad.wav", c.bytes);
        // A new log for each case, so a report from an earlier refusal can't satisfy this one.
        testsupport::ReportLog log;
        EXPECT_FALSE(load("/Home/bad.wav")) << c.what;
        EXPECT_TRUE(log.has(std::string("WAV file: ") + c.report))
            << c.what << ": " << ::testing::PrintToString(log.lines);
    }
    EXPECT_FALSE(load("/Home/missing.wav"));
    EXPECT_FALSE(load("/Home/"));
}

// A data chunk shorter than its header announces gives what is there, as one that announces the
// streaming size (0xFFFFFFFF bytes, a negative count) is refused by the header check alone.
TEST_F(WavFile, DataShorterThanAnnouncedGivesWhatIsThere) {
    struct Case {
        const char* what;
        WavProps props;
        std::int32_t held;
        std::vector<std::int32_t> expect;
    };
    const std::vector<std::int32_t> v = voicetest::tone(40001, 3);
    auto first = [&](std::int32_t n) { return std::vector<std::int32_t>(v.begin(), v.begin() + n); };
    std::vector<std::int32_t> halved;
    // 2001 samples make 1000 pairs; the last sample, v[2000], is left out.
    for (int i = 0; i + 1 < 2001; i += 2) halved.push_back((v[i] + v[i + 1]) >> 1);
    // 12345 samples end 2105 into the second chunk of 10240. A single sample is enough at 8 kHz,
    // whereas at 16 kHz it forms no pair and the load is refused. The complete file is the control
    // case.
    for (const Case& c : std::vector<Case>{
             {"30 s announced, 0.25 s held", WavProps(240000, 8000), 2000, first(2000)},
             {"cut inside a block", WavProps(30000, 8000), 12345, first(12345)},
             {"16 kHz, odd count held", WavProps(320000, 16000), 2001, halved},
             {"one sample held", WavProps(1000, 8000), 1, first(1)},
             {"complete", WavProps(40001, 8000), 40001, v},
         }) {
        std::vector<std::int32_t> held(v.begin(), v.begin() + c.held);
        writeNative("short.wav", wavBytes(c.props, held));
        Samples got = load("/Home/short.wav");
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(toVector(got.get()), c.expect) << c.what;
    }
}

TEST_F(WavFile, FailedSaveKeepsTheOldFileAndReportsFalse) {
    std::vector<std::int32_t> old = voicetest::tone(3000);
    ASSERT_TRUE(save(old, "/Home/keep.wav"));
    const std::vector<unsigned char> before = readNative("keep.wav");

    // The target is a folder: refused, the folder stays.
    std::filesystem::create_directory(home.native("folder.wav"));
    EXPECT_FALSE(save({1, 2, 3}, "/Home/folder.wav"));
    EXPECT_TRUE(std::filesystem::is_directory(home.native("folder.wav")));

    // The disk fills up during the write: the file size limit stands in for a full disk.
    bool ok;
    {
        testsupport::FullDisk full;
        ASSERT_TRUE(full.active);
        // Needs 50044 bytes, against 6044 for the file already there.
        ok = save(voicetest::tone(25000), "/Home/keep.wav");
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(readNative("keep.wav"), before);
    EXPECT_TRUE(noTemporaries());

    // A folder that does not exist, a path outside the data folder, no path or no samples.
    EXPECT_FALSE(save({1}, "/Home/no/such/folder/x.wav"));
    EXPECT_FALSE(save({1}, "/tmp/x.wav"));
    EXPECT_FALSE(save({1}, "/Res/x.wav"));
    Samples s = makeSamples({1});
    EXPECT_FALSE(WavStore::save8KhzWav(s.get(), nullptr));
    Osp::Base::String p("/Home/null.wav");
    EXPECT_FALSE(WavStore::save8KhzWav(nullptr, &p));
    EXPECT_EQ(readNative("keep.wav"), before);
}

TEST_F(WavFile, SaveToAnUnwritableFolderReportsFalse) {
    ASSERT_TRUE(save(voicetest::tone(100), "/Home/ro.wav"));
    const std::vector<unsigned char> before = readNative("ro.wav");
    bool saved;
    {
        testsupport::ReadOnlyFolder ro(home.dir);
        // The skip returns from the test at once, so saved is read only after it has been
        // assigned.
        if (!ro.active) GTEST_SKIP() << "cannot make a folder unwritable here";
        saved = save({1, 2, 3}, "/Home/ro.wav");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readNative("ro.wav"), before);
    EXPECT_TRUE(noTemporaries());
}
