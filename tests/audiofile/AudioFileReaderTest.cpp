/*
 * Checks the reader that turns audio files of many formats into mono 16-bit samples at 8000 or
 * 16000 Hz, and that turns bad input into one fixed form of error sentence. Tests write files into
 * a temporary folder, as encoded sound or as raw bytes, and read them back through the fixture's
 * read(), which leaves samples, message and outcome in shared members. The next successful read
 * replaces the samples, so a test that compares two reads copies the first. For canonical WAV
 * files the results are also held against the application's own loader. Other formats are held
 * against a whole-file resampling or against expected lengths.
 */
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Osp/Io/FileRoots.h"
#include "audiofile/AudioFileReader.h"
#include "fmk/GnoArray.h"
#include "support/TestSound.h"
#include "voice/WavFile.h"
#include "voice/WavStore.h"

namespace fs = std::filesystem;

namespace {

// An integer test signal within +-20000, different for every seed.
std::vector<short> signal(int n, int seed = 1) {
    // The sine is multiplied by the seed in its phase, so a higher seed is a higher tone. The
    // small step (i % 7) * 2 adds 0 to 12, which keeps the values well inside 16 bits, and the
    // cast drops the fraction.
    std::vector<short> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<short>(20000 * std::sin(i * 0.05 * seed) + (i % 7) * 2);
    return v;
}

// GoogleTest builds a new fixture object for each test, so no folder, samples or message carries
// over from one test to the next.
class AudioFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/parlomat-audiofile-XXXXXX";
        // A fatal failure here leaves SetUp before dir is set and keeps the test body from
        // running; TearDown then gets an empty path and removes nothing.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        // The error_code form of remove_all reports instead of throwing, so a leftover file cannot
        // turn a finished test into a failure.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (fs::path(dir) / name).string(); }

    // The samples are interleaved: one short per channel for each frame, so a stereo second at
    // 44100 Hz takes 88200 values.
    void writeSf(const std::string& name, int format, int rate, int channels, const std::vector<short>& frames) {
        testsound::write(path(name), format, rate, channels, frames);
    }
    void writeBytes(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, destroyed at the end of the statement, so the bytes are
        // flushed and the file closed before a test reads it.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readBytes(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Clears the message first, so that what a test finds in it belongs to this call. The samples
    // are deliberately not cleared: tests put marker values there to see that a failed read leaves
    // them alone.
    bool read(const std::string& name, std::int32_t rate, double seconds = 30) {
        error.clear();
        return AudioFileReader::readMono(path(name), rate, seconds, out, error, &outcome);
    }

    std::string dir;
    std::vector<std::int16_t> out;
    std::string error;
    // Filled by each read and by check(): the kind of failure, the reason without the file name,
    // and whether the sound was shortened to the length asked for.
    AudioFileReader::Outcome outcome;
};

} // namespace

TEST_F(AudioFileReaderTest, CanonicalRecordingsReadAsTheApplicationLoadsThem) {
    // An odd count, so that pairing leaves one sample over: 16001 samples give 8000 pairs.
    const std::vector<short> s = signal(16001);
    writeSf("rec.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, s);
    std::string bytes = readBytes("rec.wav");
    // Guards the premise of the test: if the written header were not canonical, the comparisons
    // below would no longer be about the application's format.
    ASSERT_TRUE(WavFile::isCanonical(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));

    // At 8000 Hz: the pair averages of the application's loader; the odd last sample goes.
    ASSERT_TRUE(read("rec.wav", 8000)) << error;
    ASSERT_EQ(out.size(), 8000u);
    // The shift rounds down, also below zero: a pair summing to -3 gives -2, where a division by 2
    // would give -1.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], (s[2 * i] + s[2 * i + 1]) >> 1) << i;
    // The loader hands back an array of 32-bit values that knows its own length; the caller frees
    // it with deleteArrFunc. The null check must come before arrLen.
    std::int32_t* app = WavFile::load8Khz(path("rec.wav"));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(std::vector<std::int16_t>(app, app + arrLen(app)), out);
    deleteArrFunc(app);

    // At 16000 Hz: the samples as recorded.
    ASSERT_TRUE(read("rec.wav", 16000)) << error;
    EXPECT_EQ(out, std::vector<std::int16_t>(s.begin(), s.end()));
}

TEST_F(AudioFileReaderTest, LongCanonicalFilesGoThroughTheApplicationsCodeUpToTheCallersLength) {
    // 90 s at 16 kHz: longer than the application loads, within what a tool takes. The pair
    // averages show that the application's code read it (a resampler gives other values).
    const std::vector<short> s = signal(90 * 16000);
    writeSf("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, s);
    std::string bytes = readBytes("long.wav");
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_FALSE(WavFile::isCanonical(h, bytes.size())); // the application keeps its 60 s
    // The optional third argument raises the accepted length in seconds, so the same 90 s header
    // passes with 120 and fails with the default.
    EXPECT_TRUE(WavFile::isCanonical(h, bytes.size(), 120));
    EXPECT_EQ(WavFile::load8Khz(path("long.wav")), nullptr);

    std::string why;
    // ArrPtr owns the returned array, so a failing ASSERT below does not leak it.
    ArrPtr<std::int32_t> fx(AudioFileReader::readMono8Khz(path("long.wav"), 120, why));
    ASSERT_TRUE(fx) << why;
    // 90 s at 16000 Hz are 1440000 samples, and their pairs make 720000.
    ASSERT_EQ(arrLen(fx.get()), 90 * 8000);
    for (std::int32_t i = 0; i < arrLen(fx.get()); ++i) ASSERT_EQ(fx.get()[i], (s[2 * i] + s[2 * i + 1]) >> 1) << i;
    ASSERT_TRUE(read("long.wav", 8000, 120)) << error;
    EXPECT_EQ(std::vector<std::int16_t>(fx.get(), fx.get() + arrLen(fx.get())), out);

    // A caller that keeps less than the file and the application's 60 s gets the start, cut
    // (read by libsndfile, which reads no further).
    ASSERT_TRUE(read("long.wav", 8000, 20)) << error;
    EXPECT_TRUE(outcome.cut);
    EXPECT_EQ(out.size(), 20u * 8000);
}

TEST_F(AudioFileReaderTest, ChannelsAreAveragedNotTakenFromTheFirst) {
    // Even values, so that the averages are exact.
    const std::vector<short> a = signal(4000, 1), b = signal(4000, 3);
    // Each case builds one frame from a sample of either signal and states the exact mean
    // expected. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    struct Case {
        const char* what;
        int channels;
        std::vector<short> (*frame)(short a, short b);
        int (*expect)(int a, int b);
    };
    const std::vector<Case> cases = {
        {"left only", 2,
         [](short x, short) {
             // Clearing the lowest bit makes the sample even, so that half of it is whole: 7
             // becomes 6 and the mean with silence is 3. Taking just the first channel would give
             // 6.
             return std::vector<short>{static_cast<short>(x & ~1), 0};
         },
         [](int x, int) { return (x & ~1) / 2; }},
        {"opposite channels", 2,
         [](short x, short) {
             // The channels cancel to silence; a reader that took one channel would return the
             // signal. Negating fits in a short because the signal stays far from -32768.
             return std::vector<short>{x, static_cast<short>(-x)};
         },
         [](int, int) { return 0; }},
        {"two signals", 2,
         [](short x, short y) {
             return std::vector<short>{static_cast<short>(x & ~1), static_cast<short>(y & ~1)};
         },
         [](int x, int y) { return ((x & ~1) + (y & ~1)) / 2; }},
        {"three channels", 3,
         [](short x, short) {
             // Taking off the remainder leaves a multiple of 3 on either side of zero: 8 becomes 6
             // with mean 2, and -7 becomes -6 with mean -2.
             return std::vector<short>{static_cast<short>(x - x % 3), 0, 0};
         },
         [](int x, int) { return (x - x % 3) / 3; }},
    };
    for (const Case& c : cases) {
        std::vector<short> frames;
        for (size_t i = 0; i < a.size(); ++i) {
            std::vector<short> f = c.frame(a[i], b[i]);
            frames.insert(frames.end(), f.begin(), f.end());
        }
        // The file has the rate that is read back, so one sample comes out per frame and each can
        // be compared by its index.
        writeSf("multi.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, c.channels, frames);
        ASSERT_TRUE(read("multi.wav", 8000)) << c.what << ": " << error;
        ASSERT_EQ(out.size(), a.size()) << c.what;
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(out[i], c.expect(a[i], b[i])) << c.what << " at " << i;
    }
}

TEST_F(AudioFileReaderTest, OtherRatesAreResampledAndCutToTheLongestKept) {
    for (const testsound::Format& c :
         std::vector<testsound::Format>{{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
                                        {"b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1},
                                        {"c.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 11025, 1},
                                        {"d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1},
                                        {"e.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 768000, 1},
                                        {"f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 8}}) {
        // Three seconds in each format: the count is multiplied by the channels because the
        // samples are interleaved.
        writeSf(c.name, c.format, c.rate, c.channels, signal(3 * c.rate * c.channels));
        for (std::int32_t rate : {8000, 16000}) {
            ASSERT_TRUE(read(c.name, rate)) << c.name << ": " << error;
            // The whole length may be off by two samples through rounding in the resampling,
            // whereas the cut length below must be exact.
            EXPECT_NEAR(static_cast<double>(out.size()), 3.0 * rate, 2) << c.name << " at " << rate;
            EXPECT_FALSE(outcome.cut) << c.name;
            // Half of the three seconds: 12000 samples at 8000 Hz, 24000 at 16000 Hz. Shortening
            // is reported through cut and does not count as a failure.
            ASSERT_TRUE(read(c.name, rate, 1.5)) << c.name << ": " << error;
            EXPECT_EQ(out.size(), static_cast<size_t>(1.5 * rate)) << c.name << " at " << rate;
            EXPECT_TRUE(outcome.cut) << c.name;
            EXPECT_EQ(outcome.failure, AudioFileReader::Failure::None);
        }
        // Read and resampled a block at a time, the file gives exactly what the whole of it
        // resampled at once gives.
        if (c.rate == 8000) continue;
        // libsndfile wants the format field zero when it opens a file for reading, hence the
        // braces.
        SF_INFO info{};
        SNDFILE* sf = sf_open(path(c.name).c_str(), SFM_READ, &info);
        ASSERT_NE(sf, nullptr) << c.name;
        std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        sf_readf_float(sf, frames.data(), info.frames);
        sf_close(sf);
        std::vector<float> mono;
        // Builds the reference the long way: all frames are in memory, each is averaged in double,
        // and libsndfile's range of -1 to 1 is scaled to 16-bit size, so 0.5 becomes 16384.
        for (size_t i = 0; i < frames.size(); i += static_cast<size_t>(info.channels)) {
            double sum = 0;
            for (int k = 0; k < info.channels; ++k) sum += frames[i + static_cast<size_t>(k)];
            mono.push_back(static_cast<float>(sum / info.channels * 32768.0));
        }
        ASSERT_TRUE(read(c.name, 16000)) << c.name << ": " << error;
        // Exact equality, not a tolerance: a filter that lost its state at a block boundary would
        // differ here, even if by one step in one sample.
        EXPECT_EQ(out, AudioFileReader::resample(mono, c.rate, 16000)) << c.name;
    }
}

TEST_F(AudioFileReaderTest, BadInputGivesASentenceAndKeepsTheOutput) {
    writeSf("ok.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, signal(800));
    std::string cut = readBytes("ok.wav");
    // 45 bytes in all, so the data part holds one byte, half of a 16-bit sample.
    cut.resize(44 + 1); // a header and no whole sample
    writeBytes("cut.wav", cut);
    writeBytes("empty.wav", "");
    writeBytes("junk.wav", std::string(5000, 'x'));
    // A directory with a sound file's name, so that the name alone cannot decide the answer.
    fs::create_directory(path("folder.wav"));
    writeBytes("notes.wav", "Shopping list:\n- milk\n- bread\n");
    using F = AudioFileReader::Failure;
    // The reason is a fragment to be found in the sentence, while the kind must match exactly.
    struct Case {
        std::string name;
        std::int32_t rate;
        double seconds;
        const char* reason;
        F kind;
    };
    for (const Case& c : std::vector<Case>{{"missing.wav", 8000, 20, "no such file", F::Missing},
                                           {"nofolder/a.wav", 8000, 20, "no such file", F::Missing},
                                           {"folder.wav", 8000, 20, "folder", F::Folder},
                                           {"empty.wav", 8000, 20, "empty", F::Empty},
                                           {"junk.wav", 8000, 20, "not a readable audio file", F::NotAudio},
                                           {"notes.wav", 8000, 20, "(format not recognised).", F::NotAudio},
                                           {"cut.wav", 8000, 20, "damaged", F::Damaged},
                                           {"cut.wav", 16000, 20, "damaged", F::Damaged},
                                           {"ok.wav", 44100, 20, "8000 or 16000", F::Other},
                                           {"ok.wav", 8000, 0, "length", F::Other}}) {
        // Three sevens as a marker: a failed read must leave exactly these, neither emptied nor
        // partly filled.
        out.assign(3, 7);
        EXPECT_FALSE(read(c.name, c.rate, c.seconds)) << c.name;
        // rfind with position 0 tests for a prefix, since it can match nowhere but at the start.
        EXPECT_EQ(error.rfind("Cannot read " + path(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.back(), '.') << error;
        EXPECT_EQ(error.find(".)."), std::string::npos) << error; // one full stop, at the end
        EXPECT_EQ(outcome.failure, c.kind) << c.name;
        EXPECT_EQ(out, std::vector<std::int16_t>(3, 7)) << c.name;
        // The reason alone, for callers that name the file themselves (the window, "cannot import").
        EXPECT_EQ("Cannot read " + path(c.name) + ": " + outcome.reason + ".", error) << c.name;
        // What needs no reading is refused by check() with the same sentence; the rest passes it.
        const std::string readError = error;
        const bool seenWithoutReading = c.kind == F::Missing || c.kind == F::Folder || c.kind == F::Empty;
        // The sentence from read() has been copied, so the same string can now take the one from
        // check().
        error.clear();
        // check() is given neither rate nor length, so ok.wav passes it although read() refused it
        // for those; the damaged and unrecognised files pass too, as their fault lies in the
        // contents.
        EXPECT_EQ(AudioFileReader::check(path(c.name), error, &outcome), !seenWithoutReading) << c.name;
        EXPECT_EQ(error, seenWithoutReading ? readError : "") << c.name;
    }
}

// A header's rate decides nothing about memory: rates outside 1 Hz .. 768 kHz are refused with
// the rate named (libsndfile's own sentence for some of them is about its structures), the
// edges are read.
TEST_F(AudioFileReaderTest, RatesOutsideWhatIsReadAreRefusedWithTheirRate) {
    struct Case {
        std::uint32_t rate;
        bool taken;
    };
    // 768000 and 768001 sit on either side of the upper edge. The values from 2147483648 do not
    // fit a signed 32-bit integer, so a reader that kept the rate in one would print a negative
    // number in the message.
    for (const Case& c : std::vector<Case>{{0, false},
                                           {768001, false},
                                           {1000000, false},
                                           {2147483647u, false},
                                           {2147483648u, false},
                                           {4294967295u, false},
                                           {1, true},
                                           {768000, true}}) {
        writeBytes("rate.wav", testsound::canonicalWav(c.rate, signal(2000)));
        for (std::int32_t rate : {8000, 16000}) {
            out.assign(3, 7);
            EXPECT_EQ(read("rate.wav", rate, 20), c.taken) << c.rate << " Hz: " << error;
            if (c.taken) {
                // 2000 frames: 2000 s at 1 Hz (cut to the 20 s kept), 2.6 ms at 768 kHz.
                const double seconds = std::min(20.0, 2000.0 / c.rate);
                // At 768 kHz the 2000 frames come to about 21 samples at 8000 Hz and 42 at 16000
                // Hz; at 1 Hz the 20 s kept are 160000 and 320000.
                EXPECT_NEAR(static_cast<double>(out.size()), seconds * rate, 2) << c.rate;
                EXPECT_EQ(outcome.cut, c.rate == 1) << c.rate;
            } else {
                // The whole sentence is compared, so the rate must appear as the header has it.
                EXPECT_EQ(error, "Cannot read " + path("rate.wav") + ": it announces a sample rate of " +
                                     std::to_string(c.rate) + " Hz; only 1 Hz to 768 kHz can be read.")
                    << c.rate;
                EXPECT_EQ(outcome.failure, AudioFileReader::Failure::NotAudio) << c.rate;
                EXPECT_EQ(out, std::vector<std::int16_t>(3, 7)) << c.rate;
            }
        }
    }
}

// One rule for data shorter than its header says: the samples that are there, whether the header
// announces 30 s (the application's loader) or the streaming size 0xFFFFFFFF (libsndfile).
TEST_F(AudioFileReaderTest, ACutFileGivesWhatItHoldsWhateverItsHeaderAnnounces) {
    for (std::int32_t fileRate : {8000, 16000}) {
        writeSf("full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, fileRate, 1, signal(30 * fileRate));
        std::string bytes = readBytes("full.wav");
        // For an 8000 Hz file this keeps 2000 samples, 4044 bytes with the header, which still
        // announces 30 s.
        bytes.resize(44 + 2 * static_cast<std::size_t>(fileRate / 4)); // 0.25 s held
        writeBytes("cut.wav", bytes);
        // Bytes 40 to 43 of the canonical header hold the size of the data; setting all four to
        // 0xFF gives the streaming size.
        for (int i = 0; i < 4; i++) bytes[40 + i] = '\xff';
        writeBytes("streamed.wav", bytes);
        for (std::int32_t rate : {8000, 16000}) {
            ASSERT_TRUE(read("cut.wav", rate)) << fileRate << " Hz file at " << rate << ": " << error;
            // Copied because the next read replaces the samples.
            std::vector<std::int16_t> cutSamples = out;
            EXPECT_NEAR(static_cast<double>(cutSamples.size()), rate / 4.0, 1) << fileRate << " at " << rate;
            ASSERT_TRUE(read("streamed.wav", rate)) << fileRate << " Hz file at " << rate << ": " << error;
            // With equal rates no conversion takes place, so both routes must return the stored
            // samples. Otherwise one may average pairs where the other resamples, and the values
            // can differ.
            if (fileRate == rate) {
                EXPECT_EQ(out, cutSamples) << fileRate;
            }
        }
    }
}

TEST_F(AudioFileReaderTest, The8KhzArrayHoldsWhatReadMonoGives) {
    // Canonical files at both rates (also longer than what is kept), another format, and failures.
    writeSf("c8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, signal(24001, 2));
    writeSf("c16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, signal(32003, 3));
    writeSf("st.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, signal(2 * 44100, 4));
    std::string cut = readBytes("c8.wav");
    // 100 bytes of data, 50 samples, under a header that still announces 24001.
    cut.resize(44 + 100);
    writeBytes("cut.wav", cut);
    struct Case {
        const char* name;
        double seconds;
    };
    // Lengths on both sides of what the files hold: c8.wav is just over 3 s, so 30 keeps all of it
    // and 2.5 cuts it to 20000 samples. The last two cases fail, one for its name and one for its
    // length.
    for (const Case& c : std::vector<Case>{{"c8.wav", 30},
                                           {"c8.wav", 2.5},
                                           {"c16.wav", 30},
                                           {"c16.wav", 1},
                                           {"st.wav", 30},
                                           {"st.wav", 0.5},
                                           {"cut.wav", 30},
                                           {"missing.wav", 30},
                                           {"c8.wav", 0}}) {
        const bool ok = read(c.name, 8000, c.seconds);
        std::string why;
        ArrPtr<std::int32_t> a(AudioFileReader::readMono8Khz(path(c.name), c.seconds, why));
        // Both calls must succeed or fail together; null is how the array form reports failure.
        // The messages are compared in either case.
        ASSERT_EQ(a != nullptr, ok) << c.name << " " << c.seconds;
        EXPECT_EQ(why, error) << c.name << " " << c.seconds;
        if (ok) {
            EXPECT_EQ(std::vector<std::int16_t>(a.get(), a.get() + arrLen(a.get())), out) << c.name << " " << c.seconds;
        }
    }
}

TEST_F(AudioFileReaderTest, ReadingBetweenTwoSavesOfTheApplicationLeavesItsStateAlone) {
    const std::string home = path("home");
    fs::create_directory(home);
    // The home root is shared by the whole process, so it is pointed at this test's folder and
    // reset at the end.
    Osp::Io::FileRoots::setHomeRoot(home);
    const std::string root = Osp::Io::FileRoots::getHomeRoot();
    ASSERT_FALSE(root.empty());
    // Sets up the store's static state before its buffers are looked at; static_dtor at the end is
    // the counterpart.
    WavStore::static_ctor();
    signed char* const hdr = WavStore::TempHdrBuf;
    signed char* const smp = WavStore::TempSmpBuf;
    std::int32_t* samples = newArr<std::int32_t>(100);
    Osp::Base::String first("/Home/first.wav"), second("/Home/second.wav");
    EXPECT_TRUE(WavStore::save8KhzWav(samples, &first));

    // One read for each route: canonical WAV, a foreign format that needs averaging and
    // resampling, and a failure.
    writeSf("canonical.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, signal(1600));
    writeSf("foreign.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, signal(4410));
    EXPECT_TRUE(read("canonical.wav", 8000)) << error;
    EXPECT_TRUE(read("foreign.flac", 16000)) << error;
    EXPECT_FALSE(read("missing.wav", 8000));

    EXPECT_EQ(Osp::Io::FileRoots::getHomeRoot(), root);
    // Compares addresses, not contents: the reads must not have replaced the buffers that the next
    // save relies on.
    EXPECT_EQ(WavStore::TempHdrBuf, hdr);
    EXPECT_EQ(WavStore::TempSmpBuf, smp);
    EXPECT_TRUE(WavStore::save8KhzWav(samples, &second));
    // A 44-byte header and 100 samples of 2 bytes, 244 bytes in all, show that the second save
    // still writes a complete file.
    EXPECT_EQ(fs::file_size(fs::path(home) / "second.wav"), 44u + 200u);
    deleteArrFunc(samples);
    WavStore::static_dtor();
    // Without this, later tests in the same process would inherit a root whose folder TearDown
    // removes.
    Osp::Io::FileRoots::setHomeRoot("");
}

// A named pipe (as the host's --import of <(...) meets it) is read once from its start and
// gives what the file it carries gives, canonical or not; an empty one is an empty file.
TEST_F(AudioFileReaderTest, PipesAreReadOnceFromTheirStart) {
    writeSf("c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, signal(16000));
    writeSf("f.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, signal(2 * 44100));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    for (const char* name : {"c.wav", "f.flac", ""}) {
        // The empty name stands for a writer that opens the pipe and closes it without sending a
        // byte.
        std::string bytes = *name ? readBytes(name) : std::string();
        std::vector<std::int16_t> want;
        if (*name) {
            ASSERT_TRUE(read(name, 8000)) << error;
            want = out;
        }
        // Opening a pipe for writing blocks until someone opens it for reading, so the writer
        // needs a thread of its own; on one thread the test would hang.
        std::thread writer([&] { std::ofstream(path("pipe"), std::ios::binary) << bytes; });
        out.assign(3, 7);
        const bool ok = read("pipe", 8000);
        // Joined before any check, because leaving the loop body with a joinable thread would end
        // the program. The thread also uses bytes by reference, so it must finish before that
        // string goes.
        writer.join();
        EXPECT_EQ(ok, *name != '\0') << name << ": " << error;
        if (*name) {
            EXPECT_EQ(out, want) << name;
        } else {
            EXPECT_EQ(error, "Cannot read " + path("pipe") + ": the file is empty.");
        }
    }
}

// Every type the desktop entry offers to open is one the import reads: a file of each, written by
// libsndfile, comes back as the sound it holds (MP3 lossy, so by its length and its loudness).
TEST_F(AudioFileReaderTest, EveryTypeTheDesktopEntryOffersIsRead) {
    // Pairs each MIME type with a file that libsndfile can write. Several types name the same
    // format, so the same file is simply written again.
    const struct {
        const char* mime;
        const char* name;
        int format;
    } kinds[] = {
        {"audio/x-wav", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"audio/wav", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"audio/vnd.wave", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"audio/flac", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"audio/x-flac", "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"audio/ogg", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"audio/x-vorbis+ogg", "a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"audio/x-opus+ogg", "a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"audio/mpeg", "a.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"audio/x-aiff", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"audio/aiff", "a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"audio/basic", "a.au", SF_FORMAT_AU | SF_FORMAT_ULAW},
    };
    std::ifstream entry(std::string(PARLOMAT_SOURCE_DIR) + "/data/org.parlomat.Parlomat.desktop");
    std::string types;
    // The key with its equals sign is nine characters long, so the list starts at index 9.
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("MimeType=", 0) == 0) types = line.substr(9);
    // Stops here if the entry could not be opened or has no such key, since either leaves the list
    // empty.
    ASSERT_NE(types.find("audio/mpeg;"), std::string::npos) << types;
    std::size_t listed = 0;
    for (std::size_t from = 0; from < types.size(); listed++) {
        // Splits at semicolons. After a closing semicolon the position reaches the end, so no
        // empty type is produced; a last type without one is still taken, as substr stops at the
        // end of the string.
        std::size_t semi = types.find(';', from);
        std::string mime = types.substr(from, semi - from);
        from = semi == std::string::npos ? types.size() : semi + 1;
        SCOPED_TRACE(mime);
        const auto* k = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& c) { return mime == c.mime; });
        // Must be fatal, because k is dereferenced below and would point past the table.
        ASSERT_NE(k, std::end(kinds)) << "a type the import is not shown to read";
        // 48 kHz (Opus and MP3 take no 16 kHz everywhere), one second of the test signal.
        writeSf(k->name, k->format, 48000, 1, signal(48000));
        ASSERT_TRUE(read(k->name, 16000)) << error;
        // Allows 960 samples either way, 60 ms at 16000 Hz.
        EXPECT_NEAR(static_cast<double>(out.size()), 16000.0, 16000 * 0.06); // codec padding at most
        std::int32_t peak = 0;
        for (std::int16_t v : out) peak = std::max(peak, std::abs(static_cast<std::int32_t>(v)));
        // The signal peaks near 20000, so this leaves a lossy codec room to change the level but
        // fails for silence or a faint remnant.
        EXPECT_GT(peak, 12000);
    }
    // The loop shows that each listed type has a row; the equal count also catches a type dropped
    // from the desktop entry while its row stays.
    EXPECT_EQ(listed, std::size(kinds));
}
