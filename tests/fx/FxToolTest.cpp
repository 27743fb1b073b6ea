/*
 * Drives the command-line effect tool end to end inside the test process and judges it by its exit
 * code, its exact messages and the files it leaves behind. A test writes synthetic recordings into
 * a private temporary folder, hands an argument list to the fixture's run(), and then reads the
 * results back as samples or raw bytes. The texts of the latest run stay in two members which the
 * next run overwrites, so they have to be checked or copied before running again. Exit code 0
 * stands for success, 1 for input or output that failed, and 2 for a request refused as wrong.
 * Randomised effects are compared byte for byte only under a fixed seed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "AudioFiles.h"
#include "FxTool.h"
#include "fmk/Report.h"
#include "support/FullDisk.h"
#include "support/TestSound.h"
#include "voice/FxTable.h"
#include "voice/WavFile.h"

namespace fs = std::filesystem;

namespace {

// A speech-like test signal: a gliding voiced tone with syllable-like bursts.
std::vector<short> voice(int n, int rate) {
    // The result cannot overflow a short: the envelope stays within 0..1 and the eight harmonics
    // sum to at most 1 + 1/2 + ... + 1/8, about 2.72, so the peak is below 9000 * 2.72 / 2, about
    // 12240.
    std::vector<short> v(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double f0 = 120 + 40 * std::sin(2 * M_PI * 0.7 * t);
        // The phase is accumulated rather than computed as f0 * t, because f0 glides between 80
        // and 160 Hz; each step adds the current frequency's share, so the waveform stays
        // continuous while the pitch moves.
        phase += 2 * M_PI * f0 / rate;
        double env = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        double x = 0;
        for (int h = 1; h <= 8; ++h) x += std::sin(h * phase) / h;
        v[i] = static_cast<short>(9000 * env * x / 2);
    }
    return v;
}

// Fixture with one scratch folder per test. Helpers taking a name resolve it inside that folder,
// while readSf(), bytes() and names() take a full path, so calls to them wrap the name in path().
class FxToolTest : public ::testing::Test {
protected:
    // The process id and the test name together keep tests that run in parallel processes apart.
    // The folder is emptied first because an aborted earlier process with the same id may have
    // left files there, and several tests compare complete folder listings.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fxtool-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Only builds the text of a path; nothing is created, so it also serves for files and folders
    // that are meant to be missing.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Each mono sample is repeated for every channel: {1, 2} with two channels becomes 1, 1, 2, 2.
    // The mean over the channels is therefore the mono signal again.
    void writeSf(const std::string& name, int format, int rate, int channels, const std::vector<short>& mono) {
        std::vector<short> frames;
        for (short s : mono)
            for (int c = 0; c < channels; ++c) frames.push_back(s);
        testsound::write(path(name), format, rate, channels, frames);
    }
    // Frames and rate of a file read back with libsndfile.
    std::vector<short> readSf(const std::string& p, int* rate = nullptr) {
        // The zeroed SF_INFO matters, as libsndfile expects the format field to be 0 when opening
        // for reading. A file that does not open gives an empty vector and leaves *rate as it was,
        // so callers that reuse one rate variable should check the size as well.
        SF_INFO info{};
        SNDFILE* sf = sf_open(p.c_str(), SFM_READ, &info);
        if (!sf) return {};
        // The vector holds interleaved samples, frames times channels; its size equals the number
        // of frames only for mono files.
        std::vector<short> v(static_cast<size_t>(info.frames) * info.channels);
        sf_readf_short(sf, v.data(), info.frames);
        sf_close(sf);
        if (rate) *rate = info.samplerate;
        return v;
    }
    // Reads without any interpretation, for byte-for-byte comparison. A file that cannot be opened
    // yields an empty vector, not an error.
    std::vector<char> bytes(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(f), {});
    }

    // True when the application's loader reads the file (its header is canonical).
    bool canonical(const std::string& p) {
        std::vector<char> b = bytes(p);
        return WavFile::isCanonical(reinterpret_cast<const unsigned char*>(b.data()), b.size());
    }

    // Runs the tool; the texts written to stdout and stderr land in outText and errText.
    int run(std::vector<std::string> args, const std::string& input = {}) {
        // The tool sees --quiet ahead of the test's own arguments, so an empty list arrives as
        // {"--quiet"}. The arguments are taken by value, which leaves the caller's vector
        // unchanged for reuse.
        args.insert(args.begin(), "--quiet");
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), in);
        // Writing leaves the stream at its end; without the rewind the tool would meet end of file
        // at once. With no input given, the stream is simply empty.
        std::rewind(in);
        int rc = FxTool::run(args, in, out, err);
        std::fclose(in);
        // slurp() closes the stream it reads, so out and err must not be touched after these two
        // lines; only the input stream is closed here directly.
        outText = slurp(out);
        errText = slurp(err);
        return rc;
    }
    // The files of a folder, by name.
    std::vector<std::string> names(const std::string& folder) {
        // The order of a directory iterator is unspecified, hence the sort before comparing with a
        // list. Folders and links are listed too, and a folder that does not exist makes the
        // iterator throw.
        std::vector<std::string> v;
        for (auto& e : fs::directory_iterator(folder)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    static std::string slurp(std::FILE* f) {
        std::rewind(f);
        std::string s;
        // An int, not a char: the output may be binary audio, where a byte 0xFF has to stay
        // distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    }

    fs::path dir;
    // What the latest run() wrote to stdout and stderr. Both are replaced by each call, including
    // calls made only to prepare a file.
    std::string outText, errText;
};

} // namespace

TEST_F(FxToolTest, ListHelpVersion) {
    EXPECT_EQ(run({"--list"}), 0);
    EXPECT_EQ(outText, FxTable::listing(false));
    EXPECT_NE(outText.find("7  intonation-flip  Intonation flip"), std::string::npos);
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(outText.find("Usage: parlomat-fx"), std::string::npos);
    // The upper index comes from FxTable::COUNT, so the help text has to follow the table when an
    // effect is added.
    EXPECT_NE(outText.find("its index 0.." + std::to_string(FxTable::COUNT - 1) + ". "), std::string::npos);
    EXPECT_EQ(run({"--version"}), 0);
    // Searching backwards from position 0 can match only at the very start, so rfind(text, 0) == 0
    // is a prefix test; the same idiom is used throughout these tests.
    EXPECT_EQ(outText.rfind("parlomat-fx ", 0), 0u);
}

// An effect may be given as its number, its title or its hyphenated name, in upper or lower case.
// The match is otherwise exact: a doubled space, an underscore or trailing characters as in "1x"
// give -1, the answer for no match.
TEST_F(FxToolTest, EffectNamesAndIndexes) {
    struct Case {
        std::string text;
        std::int32_t index;
    };
    // The first index that is not an effect, taken from the table so that the case remains the
    // boundary when the table grows.
    const std::string pastTheEnd = std::to_string(FxTable::COUNT);
    for (const Case& c : std::vector<Case>{{"robot", 1},
                                           {"Robot", 1},
                                           {"ROBOT", 1},
                                           {"High pitch", 3},
                                           {"high PITCH", 3},
                                           {"high-pitch", 3},
                                           {"Low pitch", 4},
                                           {"no effect", 0},
                                           {"Intonation flip", 7},
                                           {"7", 7},
                                           {"0", 0},
                                           {pastTheEnd, -1},
                                           {"-1", -1},
                                           {"", -1},
                                           {"1x", -1},
                                           {"rapper", -1},
                                           {"high  pitch", -1},
                                           {"high_pitch", -1}})
        EXPECT_EQ(FxTool::parseEffect(c.text), c.index) << c.text;
    // The folder and the extension are dropped and the effect's hyphenated name is appended: index
    // 5 turns speech.wav into speech-fast-talker.wav. Standard input has no name of its own and is
    // called stdin.
    EXPECT_EQ(FxTool::allModeName("/a/b/speech.wav", 5), "speech-fast-talker.wav");
    EXPECT_EQ(FxTool::allModeName("-", 1), "stdin-robot.wav");
}

// Progress is counted in parts of 1024, so 512 fills half of the bar and reads 50%. The
// 38-character label must appear uncut although it is wider than the normal label column.
TEST_F(FxToolTest, ProgressLabelsAreWhole) {
    const std::string label = "a-recording-with-a-long-name-robot.wav";
    std::string line = FxTool::progressLine(label, 512);
    EXPECT_EQ(line.rfind(label + " [###############               ]  50%", 0), 0u) << line;
    line = FxTool::progressLine("short", 1024);
    // A short label is padded so that the bar begins at column 28, which keeps the bars of
    // successive files aligned.
    EXPECT_EQ(line.find(" ["), 28u) << line;
    EXPECT_EQ(line.substr(line.size() - 5), " 100%") << line;
}

TEST_F(FxToolTest, AllEffectsFromACanonicalRecording) {
    // 8 s at 16 kHz as the recorder writes it: read by the application's loader (pair average).
    writeSf("rec.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, voice(128000, 16000));
    // A precondition of the exact lengths below: the application's loader averages pairs of
    // samples, so 128000 samples at 16 kHz become 64000 at 8 kHz.
    ASSERT_TRUE(canonical(path("rec.wav")));
    ASSERT_EQ(run({"--all", path("rec.wav"), path("out")}), 0) << errText;
    // Output is mono here, so the number of samples is the length in frames. A missing output
    // counts as 0 and fails the comparison.
    auto len = [&](const char* fx) {
        return static_cast<double>(readSf(path(std::string("out/rec-") + fx + ".wav")).size());
    };
    EXPECT_EQ(len("no-effect"), 64000);
    EXPECT_EQ(len("robot"), 64000);
    EXPECT_EQ(len("intonation-flip"), 64000);
    EXPECT_EQ(len("backwards"), 64000);
    // Effects that change pitch or tempo are allowed 1% of deviation, while those above must keep
    // the length to the sample. Fast talker halves the 8 s and Drunk doubles them.
    EXPECT_NEAR(len("high-pitch") / 64000, 1.0, 0.01);
    EXPECT_NEAR(len("low-pitch") / 64000, 1.0, 0.01);
    EXPECT_NEAR(len("fast-talker") / 64000, 0.5, 0.01);
    EXPECT_NEAR(len("drunk") / 64000, 2.0, 0.01);
    std::vector<short> plain = readSf(path("out/rec-no-effect.wav"));
    std::vector<short> back = readSf(path("out/rec-backwards.wav"));
    // Compared with the no-effect output and not with the recording, since loading has already
    // averaged the samples; what remains must be a pure reversal.
    EXPECT_EQ(back, std::vector<short>(plain.rbegin(), plain.rend()));
    // A 44-byte header and 64000 samples of two bytes, 128044 bytes in all; additional chunks in
    // the file would show here.
    EXPECT_EQ(fs::file_size(path("out/rec-no-effect.wav")), 44u + 2 * 64000);
    // A forgotten temporary such as "x.wav.part12.0" has the extension ".0" and would be caught by
    // this loop.
    for (auto& e : fs::directory_iterator(path("out"))) EXPECT_EQ(e.path().extension(), ".wav") << e.path();
}

TEST_F(FxToolTest, OtherFormatsAreMixedAndResampled) {
    for (const testsound::Format& c :
         std::vector<testsound::Format>{{"st.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
                                        {"f.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1},
                                        {"p24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 8000, 1},
                                        {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1},
                                        {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 16000, 1},
                                        {"long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1}}) {
        // The 70 s file becomes 560000 samples; the others last 2 s whatever their rate.
        int seconds = std::string(c.name) == "long.wav" ? 70 : 2;
        writeSf(c.name, c.format, c.rate, c.channels, voice(seconds * c.rate, c.rate));
        EXPECT_FALSE(canonical(path(c.name))) << c.name;
        ArrPtr<std::int32_t> s;
        std::string why;
        ASSERT_TRUE(AudioFiles::load(path(c.name), s, why)) << c.name << ": " << why;
        // Loading brings everything to 8000 mono samples per second: 2 s of 44100 Hz stereo must
        // give 16000. Two samples of slack cover rounding in the resampling.
        EXPECT_NEAR(static_cast<double>(arrLen(s.get())), seconds * 8000.0, 2) << c.name;
        ASSERT_EQ(run({"no-effect", "--no-post", path(c.name), path("o.wav")}), 0) << errText;
    }
}

TEST_F(FxToolTest, OutputRatesAndFormats) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(16000, 8000));
    int rate = 0;
    ASSERT_EQ(run({"--rate", "16000", "backwards", path("in.wav"), path("r.wav")}), 0) << errText;
    // The 16000 input samples at 8000 Hz last 2 s, which is 32000 samples at the requested 16000
    // Hz.
    EXPECT_NEAR(static_cast<double>(readSf(path("r.wav"), &rate).size()), 32000, 2);
    EXPECT_EQ(rate, 16000);
    ASSERT_EQ(run({"high-pitch", path("in.wav"), path("x.flac")}), 0) << errText;
    EXPECT_EQ(readSf(path("x.flac"), &rate).size(), 16000u);
    EXPECT_EQ(rate, 8000);
    // Covers the --rate=N spelling and an effect chosen by number. Two seconds at 44100 Hz are
    // 88200 frames; the wide tolerance allows for the lossy encoder and the pitch change.
    ASSERT_EQ(run({"--rate=44100", "3", path("in.wav"), path("x.ogg")}), 0) << errText;
    EXPECT_NEAR(static_cast<double>(readSf(path("x.ogg"), &rate).size()), 88200, 1200);
    EXPECT_EQ(rate, 44100);
    EXPECT_FALSE(fs::exists(path("x.ogg.part")));

    // Long outputs of every format: the Vorbis encoder once copied a whole write onto the stack
    // (25 s at 96 kHz overflowed it).
    writeSf("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(25 * 8000, 8000));
    // Each file should hold 25 * 96000 = 2400000 frames, which makes the encoders work through far
    // more data than in the short cases above.
    for (const char* out : {"long.ogg", "long.flac", "long96.wav"}) {
        ASSERT_EQ(run({"--rate", "96000", "no-effect", path("long.wav"), path(out)}), 0) << out << ": " << errText;
        EXPECT_NEAR(static_cast<double>(readSf(path(out), &rate).size()), 25 * 96000, 2000) << out;
        EXPECT_EQ(rate, 96000) << out;
    }
}

// Both effects here draw random numbers, so equal seeds must reproduce the file to the byte, and a
// neighbouring seed must change it; the latter shows that the seed really reaches the effect.
TEST_F(FxToolTest, SeedMakesTheVocoderRepeatable) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(16000, 8000));
    for (const char* fx : {"robot", "intonation-flip"}) {
        ASSERT_EQ(run({"--seed", "42", fx, path("in.wav"), path("a.wav")}), 0) << errText;
        ASSERT_EQ(run({"--seed", "42", fx, path("in.wav"), path("b.wav")}), 0) << errText;
        ASSERT_EQ(run({"--seed", "43", fx, path("in.wav"), path("c.wav")}), 0) << errText;
        EXPECT_EQ(bytes(path("a.wav")), bytes(path("b.wav"))) << fx;
        EXPECT_NE(bytes(path("a.wav")), bytes(path("c.wav"))) << fx;
        // Without --seed every run sounds different, also runs in quick succession.
        ASSERT_EQ(run({fx, path("in.wav"), path("d.wav")}), 0) << errText;
        ASSERT_EQ(run({fx, path("in.wav"), path("e.wav")}), 0) << errText;
        EXPECT_NE(bytes(path("d.wav")), bytes(path("e.wav"))) << fx;
    }
}

TEST_F(FxToolTest, UsageErrorsExitWith2AndWriteNothing) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    // In order: no arguments, a missing output, an unknown effect name, the first index past the
    // table, an unknown option, a zero and a non-numeric rate, a seed beyond 32 bits, an
    // unsupported extension, --all without a folder, and an option without its value.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"robot", path("in.wav")},
             {"shouting", path("in.wav"), path("o.wav")},
             {std::to_string(FxTable::COUNT), path("in.wav"), path("o.wav")},
             {"--loud", "robot", path("in.wav"), path("o.wav")},
             {"--rate", "0", "robot", path("in.wav"), path("o.wav")},
             {"--rate", "fast", "robot", path("in.wav"), path("o.wav")},
             {"--seed", "99999999999", "robot", path("in.wav"), path("o.wav")},
             {"robot", path("in.wav"), path("o.mp3")},
             {"--all", path("in.wav")},
             {"--seed"},
         }) {
        EXPECT_EQ(run(args), 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(errText.rfind("parlomat-fx: ", 0), 0u) << errText;
        EXPECT_FALSE(fs::exists(path("o.wav")));
        EXPECT_FALSE(fs::exists(path("o.mp3")));
    }
}

TEST_F(FxToolTest, BadInputExitsWith1AndChangesNothing) {
    // An existing output that must survive every failed run.
    writeSf("keep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(800, 8000));
    // The bytes are held in memory and compared after each failure, so even a rewrite with the
    // same length but other content is noticed.
    const std::vector<char> kept = bytes(path("keep.wav"));
    { std::ofstream(path("empty.wav")); }
    { std::ofstream(path("junk.wav"), std::ios::binary) << std::string(5000, 'x'); }
    {
        // A canonical header announcing data and none after it.
        writeSf("full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
        std::vector<char> b = bytes(path("full.wav"));
        // Keeps the 44-byte header and one byte, half of a 16-bit sample. The header still
        // announces the full length, which is what makes the file damaged rather than empty.
        b.resize(44 + 1);
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the tool opens the file.
        std::ofstream(path("cut.wav"), std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    }
    fs::create_directories(path("folder.wav"));
    struct Case {
        std::string input, reason;
    };
    for (const Case& c : std::vector<Case>{{path("missing.wav"), "there is no such file"},
                                           {path("empty.wav"), "the file is empty"},
                                           {path("junk.wav"), "it is not a readable audio file"},
                                           {path("cut.wav"), "it is a damaged WAV file: no samples follow its header"},
                                           {path("folder.wav"), "it is a folder, not a file"}}) {
        EXPECT_EQ(run({"robot", c.input, path("keep.wav")}), 1) << c.input;
        EXPECT_NE(errText.find(c.input + ": " + c.reason), std::string::npos) << errText;
        // One newline means one message: the cause is reported once and not repeated by an outer
        // layer.
        EXPECT_EQ(std::count(errText.begin(), errText.end(), '\n'), 1) << errText;
        EXPECT_EQ(bytes(path("keep.wav")), kept) << c.input;
        // With --all the output is a folder; a refused input must be noticed before that folder is
        // created.
        EXPECT_EQ(run({"--all", c.input, path("outdir")}), 1) << c.input;
        EXPECT_FALSE(fs::exists(path("outdir"))) << c.input;
    }
    // Unwritable output: a missing folder, or a folder where the file should go.
    EXPECT_EQ(run({"robot", path("full.wav"), path("no/such/o.wav")}), 1);
    EXPECT_NE(errText.find("no/such/o.wav"), std::string::npos) << errText;
    EXPECT_EQ(run({"robot", path("full.wav"), path("folder.wav")}), 1);
    // Here the output folder's name is already taken by an ordinary file, which must neither be
    // replaced nor changed.
    EXPECT_EQ(run({"--all", path("full.wav"), path("keep.wav")}), 1);
    EXPECT_EQ(bytes(path("keep.wav")), kept);
}

TEST_F(FxToolTest, VerboseSaysWhyAFileWasRefused) {
    writeSf("full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    std::vector<char> b = bytes(path("full.wav"));
    b.resize(44 + 1); // the header and no whole sample
    std::ofstream(path("cut.wav"), std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    // The verbose run installs its own report sink, so the one in force beforehand is remembered
    // to check that it is put back, also after a failing run.
    const Report::Sink before = Report::sink();
    EXPECT_EQ(run({"--verbose", "robot", path("cut.wav"), path("o.wav")}), 1);
    // The number 8000 is the sample count that the header kept from full.wav. The report precedes
    // the ordinary error, and the --quiet added by run() suppresses neither.
    EXPECT_EQ(errText, "parlomat-fx: WAV file: no samples follow the header, which announces 8000\n"
                       "parlomat-fx: Cannot read " +
                           path("cut.wav") + ": it is a damaged WAV file: no samples follow its header.\n");
    EXPECT_EQ(Report::sink(), before); // only for the run
    // A good run says nothing more with -v.
    EXPECT_EQ(run({"-v", "robot", path("full.wav"), path("o.wav")}), 0);
    EXPECT_EQ(errText, "");
}

TEST_F(FxToolTest, StereoIsTheMeanOfItsChannels) {
    // Left a signal of even values, right silence or the signal negated: the mean, exactly.
    std::vector<short> v = voice(8000, 8000);
    // Clearing the lowest bit makes each value even, negative ones too (-3 becomes -4), so half of
    // it is a whole number and the expected mean needs no rounding rule.
    for (short& x : v) x = static_cast<short>(x & ~1);
    struct Case {
        const char* what;
        // Plain function pointers are enough because the lambdas in the table capture nothing: one
        // makes the right sample from the left, the other gives the expected mono sample.
        short (*right)(short left);
        short (*mono)(short left);
    };
    for (const Case& c : std::vector<Case>{
             {"silent right", [](short) { return short{0}; }, [](short l) { return static_cast<short>(l / 2); }},
             {"negated right", [](short l) { return static_cast<short>(-l); }, [](short) { return short{0}; }}}) {
        std::vector<short> frames;
        for (short l : v) frames.insert(frames.end(), {l, c.right(l)});
        testsound::write(path("st.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, frames);
        // Post-processing is switched off so that the output can be compared with the computed
        // mean sample by sample.
        ASSERT_EQ(run({"no-effect", "--no-post", path("st.wav"), path("o.wav")}), 0) << errText;
        std::vector<short> out = readSf(path("o.wav"));
        ASSERT_EQ(out.size(), v.size()) << c.what;
        for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(out[i], c.mono(v[i])) << c.what << " at " << i;
    }
}

TEST_F(FxToolTest, InputsUpTo120SecondsAreTaken) {
    struct Case {
        double seconds;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{119.9, true}, {120.0, true}, {120.2, false}, {240.0, false}}) {
        // The limit of 120 s is 960000 samples at this rate: 120.0 must still pass and 120.2,
        // which is 961600, must not. The same n is used to write the file and to check it, so
        // truncation in the cast cannot make them disagree.
        const int n = static_cast<int>(c.seconds * 8000);
        testsound::write(path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, std::vector<short>(n, 100));
        ArrPtr<std::int32_t> s;
        std::string why;
        EXPECT_EQ(AudioFiles::load(path("long.wav"), s, why), c.taken) << c.seconds << " s";
        if (c.taken) {
            // The file is already mono at 8000 Hz, so its length must come through exactly.
            EXPECT_EQ(arrLen(s.get()), n) << c.seconds << " s";
        } else {
            EXPECT_EQ(why, "Cannot read " + path("long.wav") + ": the recording is longer than 120 s.");
        }
    }
}

TEST_F(FxToolTest, AFailedSaveKeepsTheOldFileAndLeavesNoPart) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(16000, 8000));
    struct Case {
        const char* output;
        const char* rate;
    };
    // Covers a WAV at the input's own rate, a WAV that needs resampling and another container,
    // since a failed write has to be handled in each case.
    for (const Case& c : std::vector<Case>{{"keep.wav", "8000"}, {"keep.wav", "16000"}, {"keep.flac", "8000"}}) {
        ASSERT_EQ(run({"--seed", "1", "no-effect", path("in.wav"), path("keep.wav")}), 0) << errText;
        // The copy still contains WAV data under a .flac name. That is enough, because it is only
        // compared as bytes and never decoded.
        fs::copy_file(path("keep.wav"), path("keep.flac"), fs::copy_options::overwrite_existing);
        const std::vector<char> kept = bytes(path(c.output));
        int rc;
        {
            // The full disk is confined to this block; the next round has to write its files
            // again.
            testsupport::FullDisk full;
            // If the simulation did not take hold, the run would succeed for the wrong reason, so
            // the test stops here.
            ASSERT_TRUE(full.active);
            rc = run({"--rate", c.rate, "robot", path("in.wav"), path(c.output)});
        }
        EXPECT_EQ(rc, 1) << c.output << " at " << c.rate;
        EXPECT_NE(errText.find("Cannot write " + path(c.output)), std::string::npos) << errText;
        EXPECT_EQ(bytes(path(c.output)), kept) << c.output << " at " << c.rate;
        // The complete listing is compared, so a temporary file is found whatever its name is.
        EXPECT_EQ(names(dir.string()), (std::vector<std::string>{"in.wav", "keep.flac", "keep.wav"}))
            << c.output << " at " << c.rate;
    }
}

TEST_F(FxToolTest, AnOutputThatIsTheInputIsRefused) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    const std::vector<char> kept = bytes(path("in.wav"));
    fs::create_symlink(path("in.wav"), path("link.wav"));
    // A hard link has a path of its own and nothing to resolve, so comparing path texts or
    // following links cannot detect it; the files' identity has to be compared.
    fs::create_hard_link(path("in.wav"), path("hard.wav"));
    fs::create_directories(path("out"));
    // This is the name the tool itself derives for in.wav with robot. The last two cases give only
    // the folder, and the collision appears when the output name is built.
    fs::create_symlink(path("in.wav"), path("out/in-robot.wav"));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"robot", path("in.wav"), path("in.wav")},
                                               {"robot", path("in.wav"), path("link.wav")},
                                               {"robot", path("link.wav"), path("in.wav")},
                                               {"robot", path("in.wav"), path("hard.wav")},
                                               {"robot", path("in.wav"), (dir / "." / "in.wav").string()},
                                               {"robot", "-o", path("out"), path("in.wav")},
                                               {"--all", path("in.wav"), path("out")}}) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_NE(errText.find(": it is the input file "), std::string::npos) << errText;
        EXPECT_EQ(bytes(path("in.wav")), kept) << args.back();
    }
}

TEST_F(FxToolTest, OutputsAreCheckedBeforeTheWork) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    // The input is not even read: the output's error comes first.
    EXPECT_EQ(run({"--rate", "384000", "robot", path("missing.wav"), path("o.ogg")}), 2);
    EXPECT_NE(errText.find("Cannot write " + path("o.ogg") + ": this output format is not available at 384000 Hz"),
              std::string::npos)
        << errText;
    // The same refusal when the input does exist: a rate the format cannot hold is a usage error
    // (2), whereas the missing folder below is a failed run (1).
    EXPECT_EQ(run({"--rate", "384000", "robot", path("in.wav"), path("o.ogg")}), 2);
    EXPECT_EQ(run({"robot", path("missing.wav"), path("no/such/o.wav")}), 1);
    EXPECT_NE(errText.find("Cannot write " + path("no/such/o.wav") + ": the folder does not exist."), std::string::npos)
        << errText;
    EXPECT_EQ(names(dir.string()), std::vector<std::string>{"in.wav"});
}

TEST_F(FxToolTest, SeveralInputsIntoAFolder) {
    writeSf("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    writeSf("b.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000, 1, voice(16000, 16000));
    fs::create_directories(path("sub"));
    // Has the same base name as a.wav in another folder, so both would become a-robot.wav in one
    // output folder.
    writeSf("sub/a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(4000, 8000));
    ASSERT_EQ(run({"robot", "-o", path("o1"), path("a.wav"), path("b.flac")}), 0) << errText;
    EXPECT_EQ(names(path("o1")), (std::vector<std::string>{"a-robot.wav", "b-robot.wav"}));
    // Effect names in a list ignore case as well, and two effects on two inputs give four files.
    ASSERT_EQ(run({"--effects", "robot,DRUNK", "--output", path("o2"), path("a.wav"), path("b.flac")}), 0) << errText;
    EXPECT_EQ(names(path("o2")),
              (std::vector<std::string>{"a-drunk.wav", "a-robot.wav", "b-drunk.wav", "b-robot.wav"}));
    // "High pitch" and 3 are the same effect, so just one file results. Without -o the last
    // argument is the output folder.
    ASSERT_EQ(run({"--effects=High pitch,3", path("a.wav"), path("o3")}), 0) << errText;
    EXPECT_EQ(names(path("o3")), std::vector<std::string>{"a-high-pitch.wav"});
    EXPECT_NEAR(static_cast<double>(readSf(path("o3/a-high-pitch.wav")).size()), 8000, 80);

    // Refused before anything is written: an unknown effect, two inputs of one name, a bad input.
    EXPECT_EQ(run({"--effects", "robot,nope", "-o", path("o4"), path("a.wav")}), 2);
    EXPECT_NE(errText.find("'nope'"), std::string::npos) << errText;
    EXPECT_EQ(run({"robot", "-o", path("o4"), path("a.wav"), path("sub/a.wav")}), 2);
    EXPECT_NE(errText.find("twice"), std::string::npos) << errText;
    EXPECT_EQ(run({"robot", "-o", path("o4"), path("a.wav"), path("missing.wav")}), 1);
    // Standard input can be read only once, so naming it for two inputs is a usage error.
    EXPECT_EQ(run({"robot", "-o", path("o4"), "-", "-"}), 2);
    // The four refused runs share the folder o4, so this one check shows that none of them created
    // it.
    EXPECT_FALSE(fs::exists(path("o4")));
}

TEST_F(FxToolTest, StandardInputAndOutput) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, voice(44100, 44100));
    const std::vector<char> in = bytes(path("in.wav"));
    const std::string input(in.begin(), in.end());
    // The file-to-file result serves as the reference; the shared seed makes the runs through
    // pipes comparable to it byte by byte.
    ASSERT_EQ(run({"--seed", "5", "robot", path("in.wav"), path("file.wav")}), 0) << errText;
    const std::vector<char> file = bytes(path("file.wav"));

    ASSERT_EQ(run({"--seed", "5", "robot", "-", "-"}, input), 0) << errText;
    // Equality also shows that no message or progress text was mixed into the audio on stdout.
    EXPECT_EQ(std::vector<char>(outText.begin(), outText.end()), file);
    ASSERT_EQ(run({"--seed", "5", "robot", "-", path("fromstdin.wav")}, input), 0) << errText;
    EXPECT_EQ(bytes(path("fromstdin.wav")), file);
    ASSERT_EQ(run({"--rate", "16000", "no-effect", path("in.wav"), "-"}), 0) << errText;
    // Saved to a file first because readSf() opens a path. One second at the requested rate should
    // give about 16000 frames.
    std::ofstream(path("rate.wav"), std::ios::binary) << outText;
    int rate = 0;
    EXPECT_NEAR(static_cast<double>(readSf(path("rate.wav"), &rate).size()), 16000, 2);
    EXPECT_EQ(rate, 16000);

    EXPECT_EQ(run({"robot", "-", path("o.wav")}, std::string(3000, 'x')), 1);
    EXPECT_NE(errText.find("Cannot read standard input: it is not a readable audio file"), std::string::npos)
        << errText;
    EXPECT_EQ(run({"robot", "-", path("o.wav")}), 1);
    EXPECT_NE(errText.find("Cannot read standard input: the file is empty."), std::string::npos) << errText;
    EXPECT_FALSE(fs::exists(path("o.wav")));
}

// Process substitution (<(cat x.flac)), a named pipe: read once from the start, as standard input.
TEST_F(FxToolTest, PipesAreReadLikeStandardInput) {
    writeSf("in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000, 1, voice(16000, 16000));
    ASSERT_EQ(run({"--seed", "3", "robot", path("in.flac"), path("file.wav")}), 0) << errText;
    const std::vector<char> in = bytes(path("in.flac")), expected = bytes(path("file.wav"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    for (const char* kind : {"pipe", "fifo"}) {
        int fds[2] = {-1, -1};
        std::string input = path("fifo");
        if (std::string(kind) == "pipe") {
            ASSERT_EQ(::pipe(fds), 0);
            // The tool runs in this very process, so the descriptor number is valid for it and
            // /dev/fd opens the pipe's read end.
            input = "/dev/fd/" + std::to_string(fds[0]);
        }
        // Writing has to happen beside the run: a pipe holds a limited amount, so a large write
        // waits for its reader, and opening a fifo for writing waits until the other side opens
        // it.
        std::thread writer([&] {
            int w = fds[1] >= 0 ? fds[1] : ::open(path("fifo").c_str(), O_WRONLY);
            for (std::size_t at = 0; w >= 0 && at < in.size();) {
                // write() may take only part of the data, so the loop advances by what was
                // accepted and stops on an error.
                ssize_t n = ::write(w, in.data() + at, in.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            // Closing the write end is what gives the reader its end of file; without it the tool
            // would go on waiting for more data.
            if (w >= 0) ::close(w);
        });
        int rc = run({"--seed", "3", "robot", input, path("o.wav")});
        writer.join();
        // Only the pipe case has a descriptor to close here; for the fifo, fds keeps its -1
        // values.
        if (fds[0] >= 0) ::close(fds[0]);
        ASSERT_EQ(rc, 0) << kind << ": " << errText;
        EXPECT_EQ(bytes(path("o.wav")), expected) << kind;
    }
    // An endless device is cut off with a reason instead of filling the temporary folder.
    EXPECT_EQ(run({"robot", "/dev/zero", path("z.wav")}), 1);
    EXPECT_NE(errText.find("Cannot read /dev/zero: it holds more than 256 MiB"), std::string::npos) << errText;
}

// A header's rate outside what is read is refused before any memory follows it, with the rate in
// a sentence that names the file once; libsndfile's "SF_INFO struct incomplete" never shows.
TEST_F(FxToolTest, HeaderRatesOutsideWhatIsReadAreRefusedByName) {
    // Zero, the first rate above 768 kHz, the largest signed 32-bit value and the first one beyond
    // it. The last must be printed as 2147483648 and not as a negative number.
    for (std::uint32_t rate : {0u, 768001u, 2147483647u, 2147483648u}) {
        std::ofstream(path("rate.wav"), std::ios::binary) << testsound::canonicalWav(rate, voice(4000, 8000));
        EXPECT_EQ(run({"robot", path("rate.wav"), path("o.wav")}), 1) << rate;
        EXPECT_EQ(errText, "parlomat-fx: Cannot read " + path("rate.wav") + ": it announces a sample rate of " +
                               std::to_string(rate) + " Hz; only 1 Hz to 768 kHz can be read.\n")
            << rate;
        EXPECT_FALSE(fs::exists(path("o.wav"))) << rate;
    }
}

// Each input is loaded, transformed and written before the next: an input that reading refuses
// is named in its turn and the others are written; the messages come in the order of the inputs
// however many run at once, and the files are the same.
TEST_F(FxToolTest, InputsAreDoneOneByOneAndInTheirOrder) {
    std::vector<std::string> inputs;
    // Inputs 1, 4 and 7 are WAV files at 8000 Hz and the rest are named .flac; 2 and 6 hold junk.
    // The lengths differ, so parallel jobs need not finish in the order of the inputs.
    for (int i = 0; i < 9; ++i) {
        const std::string name = "in" + std::to_string(i) + (i % 3 == 1 ? ".wav" : ".flac");
        if (i == 2 || i == 6) {
            std::ofstream(path(name), std::ios::binary) << std::string(3000 + i, 'x'); // not audio
        } else {
            writeSf(name, i % 3 == 1 ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                    i % 3 == 1 ? 8000 : 22050, 1, voice(4000 + 900 * i, i % 3 == 1 ? 8000 : 22050));
        }
        inputs.push_back(path(name));
    }
    std::string expectedErr;
    for (int i : {2, 6})
        expectedErr += "parlomat-fx: Cannot read " + inputs[static_cast<size_t>(i)] +
                       ": it is not a readable audio file (format not recognised).\n";
    std::vector<std::vector<char>> first;
    for (const char* jobs : {"1", "4", "16"}) {
        const std::string out = path(std::string("out") + jobs);
        std::vector<std::string> args = {"--seed", "7", "-j", jobs, "--effects", "robot,backwards", "-o", out};
        args.insert(args.end(), inputs.begin(), inputs.end());
        // Two unreadable inputs make the exit code 1 although the other seven are transformed;
        // with two effects each, that leaves 14 files.
        EXPECT_EQ(run(args), 1) << jobs;
        EXPECT_EQ(errText, expectedErr) << jobs;
        std::vector<std::string> want;
        for (int i = 0; i < 9; ++i)
            if (i != 2 && i != 6)
                for (const char* fx : {"backwards", "robot"})
                    want.push_back("in" + std::to_string(i) + "-" + fx + ".wav");
        std::sort(want.begin(), want.end());
        ASSERT_EQ(names(out), want) << jobs;
        std::vector<std::vector<char>> files;
        for (const std::string& n : want) files.push_back(bytes(out + "/" + n));
        // The run with one job comes first and sets the reference; 4 jobs and 16, more than there
        // are inputs, must produce identical files under the same seed.
        if (first.empty()) first = files;
        EXPECT_EQ(files, first) << jobs;
    }
    // --verbose: each input's reports stay with its error.
    writeSf("full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    std::vector<char> b = bytes(path("full.wav"));
    b.resize(44 + 1);
    std::ofstream(path("cut.wav"), std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    // The two bad inputs stand between good ones, so the expected text shows that a report remains
    // directly in front of its own error even with three jobs.
    EXPECT_EQ(run({"-v", "--jobs=3", "robot", "-o", path("v"), path("in0.flac"), path("cut.wav"), path("in2.flac"),
                   path("in1.wav")}),
              1);
    EXPECT_EQ(errText, "parlomat-fx: WAV file: no samples follow the header, which announces 8000\n"
                       "parlomat-fx: Cannot read " +
                           path("cut.wav") + ": it is a damaged WAV file: no samples follow its header.\n" +
                           "parlomat-fx: Cannot read " + inputs[2] +
                           ": it is not a readable audio file (format not recognised).\n")
        << errText;
    EXPECT_EQ(names(path("v")), (std::vector<std::string>{"in0-robot.wav", "in1-robot.wav"}));
}

// A folder that cannot be made is said once, however many jobs wanted it, and ends the run.
TEST_F(FxToolTest, AnOutputFolderThatCannotBeMadeIsSaidOnce) {
    // The parent "file" is made below as an ordinary file, so creating "file/out" fails for each
    // job that tries.
    std::vector<std::string> args = {"-j", "4", "robot", "-o", path("file/out")};
    for (int i = 0; i < 8; ++i) {
        writeSf("in" + std::to_string(i) + ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(4000, 8000));
        args.push_back(path("in" + std::to_string(i) + ".wav"));
    }
    std::ofstream(path("file")) << "a file where a folder should be";
    EXPECT_EQ(run(args), 1);
    // Compared as a whole: a second job repeating the message, or an error per input, would make
    // the text longer.
    EXPECT_EQ(errText, "parlomat-fx: " + path("file/out") + ": Not a directory\n");
}

TEST_F(FxToolTest, JobCountsOutsideOneTo1024AreUsageErrors) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    // Zero and -1 lie below the range and 1025 just above it. A bare -j is followed by "robot",
    // which is not a number either.
    for (const char* jobs : {"-j0", "-j", "--jobs=1025", "--jobs=many", "-j-1"}) {
        EXPECT_EQ(run({jobs, "robot", path("in.wav"), path("o.wav")}), 2) << jobs;
        EXPECT_NE(errText.find("Try 'parlomat-fx --help'."), std::string::npos) << errText;
        EXPECT_FALSE(fs::exists(path("o.wav"))) << jobs;
    }
    EXPECT_EQ(run({"-j2", "robot", path("in.wav"), path("o.wav")}), 0) << errText;
    // The upper limit is accepted even with a single input to work on.
    EXPECT_EQ(run({"--jobs", "1024", "robot", path("in.wav"), path("o2.wav")}), 0) << errText;
}

// What a run killed while writing left beside its outputs (the writer's "NAME.part<PID>.<N>" of a
// process that is gone) is removed by the next run; everything else is left alone.
TEST_F(FxToolTest, LeftoversOfAKilledRunAreRemoved) {
    writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(8000, 8000));
    fs::create_directories(path("out"));
    const std::string dead = "999999999"; // beyond any PID the kernel hands out
    // The test's own process id, which certainly belongs to a running process, so its temporary
    // has to be kept.
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // A file is removed only if all of it fits: the name of an output of this run, ".part", the id
    // of a process that is gone, a dot and a number. Each entry marked false breaks one of these
    // conditions.
    const std::vector<Case> cases = {
        {"in-robot.wav.part" + dead + ".0", true},
        {"in-robot.wav.part" + dead + ".17", true},
        {"in-drunk.wav.part" + dead + ".3", true},
        {"in-robot.wav.part" + alive + ".4", false}, // still being written
        {"in-robot.wav.part", false},                // a download, not ours
        {"in-robot.wav.part" + dead, false},
        {"other.wav.part" + dead + ".1", false}, // not an output of this run
        {"in-robot.wav.part" + dead + ".x", false},
    };
    for (const Case& c : cases) std::ofstream(path("out/" + c.name)) << "half a file";
    fs::create_symlink(path("in.wav"), path("out/in-low-pitch.wav.part" + dead + ".2"));
    fs::create_directories(path("out/in-fast-talker.wav.part" + dead + ".5")); // a folder stays
    ASSERT_EQ(run({"--effects", "robot,drunk,low-pitch,fast-talker", "-o", path("out"), path("in.wav")}), 0) << errText;
    for (const Case& c : cases) EXPECT_EQ(fs::exists(path("out/" + c.name)), !c.removed) << c.name;
    // exists() would follow the link and report on its target; is_symlink() looks at the link
    // itself.
    EXPECT_FALSE(fs::is_symlink(path("out/in-low-pitch.wav.part" + dead + ".2")));
    EXPECT_TRUE(fs::exists(path("in.wav"))); // the link was removed, not followed
    EXPECT_TRUE(fs::is_directory(path("out/in-fast-talker.wav.part" + dead + ".5")));

    // A real kill while a long output is written; a single output's folder is cleaned as well.
    writeSf("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, voice(120 * 8000, 8000));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: returning would carry on with the tests in a second
    // process and let TearDown delete the folder the parent still uses.
    if (child == 0) {
        std::FILE* devnull = std::fopen("/dev/null", "w");
        // 120 s at 384000 Hz are 46080000 samples, which keeps the encoder busy long enough for
        // the parent to catch it while writing.
        FxTool::run({"-q", "--rate", "384000", "no-effect", path("long.wav"), path("big.flac")}, devnull, devnull);
        ::_exit(0);
    }
    bool seen = false;
    // Polls until the child's own temporary appears, with at least a minute of patience. The name
    // includes the child's id, so leftovers of another process do not count.
    for (int i = 0; i < 60000 && !seen; ++i) {
        for (auto& e : fs::directory_iterator(dir))
            seen |= e.path().filename().string().rfind("big.flac.part" + std::to_string(child) + ".", 0) == 0;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(seen) << "no temporary appeared";
    // If the child had ended by itself, there would be no leftover and the check below would prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished before the kill";
    ASSERT_EQ(run({"no-effect", path("in.wav"), path("big.flac")}), 0) << errText;
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// --quality full: the input's own rate from 16000 Hz on (else 48000 Hz) to the output, unless
// --rate says otherwise; every format; the band above 4 kHz of No effect kept.
TEST_F(FxToolTest, FullQualityKeepsTheInputsRate) {
    struct Case {
        int inRate;
        const char* effect;
        const char* out;
        std::vector<std::string> extra;
        int outRate;
    };
    // Rates from 16000 Hz on are kept, 8000 and 11025 Hz go up to 48000, and an explicit --rate of
    // 22050 wins over the input's 48000.
    for (const Case& c : std::vector<Case>{{44100, "no-effect", "a.wav", {}, 44100},
                                           {48000, "robot", "b.wav", {}, 48000},
                                           {16000, "high-pitch", "c.flac", {}, 16000},
                                           {8000, "drunk", "d.wav", {}, 48000},
                                           {11025, "backwards", "e.ogg", {}, 48000},
                                           {48000, "low-pitch", "f.wav", {"--rate", "22050"}, 22050},
                                           {44100, "high-pitch", "g.wav", {"--keep-formants"}, 44100}}) {
        SCOPED_TRACE(c.out);
        // As many samples as the rate, so each input lasts exactly one second.
        writeSf("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.inRate, 1, voice(c.inRate, c.inRate));
        std::vector<std::string> args{"--quality", "full", "--seed", "3"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), {c.effect, path("in.wav"), path(c.out)});
        ASSERT_EQ(run(args), 0) << errText;
        int rate = 0;
        const std::vector<short> got = readSf(path(c.out), &rate);
        EXPECT_EQ(rate, c.outRate);
        // The duration is measured at the output's own rate, which makes one tolerance fit all
        // rates; Drunk alone is twice as long.
        const double seconds = static_cast<double>(got.size()) / rate;
        EXPECT_NEAR(seconds, std::string(c.effect) == "drunk" ? 2.0 : 1.0, 0.05);
        // A WAV at the input's rate is the application's 44-byte header and its samples.
        if (std::string(c.out).ends_with(".wav") && c.extra.empty()) {
            EXPECT_EQ(bytes(path(c.out)).size(), 44 + 2 * got.size());
        }
    }
    // No effect keeps what lies above 4 kHz (the classic road has nothing there): a tone at
    // 6 kHz comes through at its level.
    std::vector<short> tone(44100);
    for (int i = 0; i < 44100; ++i) tone[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 6000.0 * i / 44100));
    writeSf("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, tone);
    ASSERT_EQ(run({"--quality", "full", "--no-post", "no-effect", path("tone.wav"), path("t.wav")}), 0) << errText;
    // Without an effect and without post-processing, full quality must return the samples
    // unchanged, not merely at a similar level.
    EXPECT_EQ(readSf(path("t.wav")), tone);
    ASSERT_EQ(
        run({"--quality", "classic", "--no-post", "--rate", "44100", "no-effect", path("tone.wav"), path("t8.wav")}), 0)
        << errText;
    double energy = 0;
    for (short s : readSf(path("t8.wav"))) energy += static_cast<double>(s) * s;
    // A sine of amplitude 8000 has a mean square of 8000 * 8000 / 2 = 32000000; a thousandth of
    // that, 32000, is 30 dB lower. The classic path works at 8000 Hz, which cannot represent a 6
    // kHz tone.
    EXPECT_LT(energy / 44100, 8000.0 * 8000.0 / 2 / 1000); // 30 dB down at least
    // A quality it does not know.
    EXPECT_EQ(run({"--quality", "best", "robot", path("tone.wav"), path("q.wav")}), 2);
    EXPECT_NE(errText.find("--quality: classic or full, not 'best'"), std::string::npos) << errText;
    EXPECT_FALSE(fs::exists(path("q.wav")));
}

TEST_F(FxToolTest, SemitonesTuneThePitchEffectsAndNothingElse) {
    // A steady buzz at 150 Hz; the output's pitch by autocorrelation (the shortest lag that
    // correlates nearly as well as the best, refined by a parabola).
    std::vector<short> buzz(16000);
    // The eighth harmonic lies at 1200 Hz, well inside the band, and the weights sum to about
    // 2.72, so the peak stays below 6000 * 2.72, about 16310.
    for (int i = 0; i < 16000; ++i) {
        double x = 0;
        for (int h = 1; h <= 8; ++h) x += std::sin(2 * M_PI * 150.0 * h * i / 8000.0) / h;
        buzz[i] = static_cast<short>(6000 * x);
    }
    writeSf("buzz.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, buzz);
    auto pitch = [](const std::vector<short>& x) {
        // Lags from 16 to 160 samples search 500 down to 50 Hz. The first 2000 samples are
        // skipped, past the onset of the effect, and n leaves room so that x[i + lag] remains in
        // range at the largest lag, 161. The input must therefore be longer than 2162 samples.
        const int lo = 8000 / 500, hi = 8000 / 50, from = 2000, n = static_cast<int>(x.size()) - from - hi - 2;
        std::vector<double> r(hi + 2, 0.0);
        // One lag more on either side than is searched, because the peak test and the parabola
        // read r[best - 1] and r[best + 1].
        for (int lag = lo - 1; lag <= hi + 1; ++lag) {
            double s = 0, a = 0, b = 0;
            for (int i = from; i < from + n; ++i) {
                s += static_cast<double>(x[i]) * x[i + lag];
                a += static_cast<double>(x[i]) * x[i];
                b += static_cast<double>(x[i + lag]) * x[i + lag];
            }
            // Dividing by both energies brings each lag to the same scale, -1 to 1, whatever the
            // loudness; silence gives 0 instead of a division by zero.
            r[lag] = a > 0 && b > 0 ? s / std::sqrt(a * b) : 0.0;
        }
        const double top = *std::max_element(r.begin() + lo, r.begin() + hi + 1);
        // Multiples of the period correlate as well as the period itself: 150 Hz peaks near lags
        // 53.3, 106.7 and 160. Taking the first local peak within 90% of the best avoids reporting
        // a pitch an octave too low.
        int best = lo;
        while (best < hi && !(r[best] >= 0.9 * top && r[best] >= r[best - 1] && r[best] >= r[best + 1])) ++best;
        // The parabola through the three points places the peak between whole lags. For 150 Hz the
        // true period is 53.33 samples, and lag 53 alone would read 150.9 Hz; at higher pitches
        // the rounding would come close to the tolerance.
        const double den = r[best - 1] - 2 * r[best] + r[best + 1];
        return 8000.0 / (best + (den != 0 ? 0.5 * (r[best - 1] - r[best + 1]) / den : 0.0));
    };
    struct Case {
        std::vector<std::string> options;
        const char* effect;
        // The expected ratio of output pitch to input pitch; 0 marks a case whose pitch is not
        // measured.
        double factor;
    };
    // An amount of n semitones means a ratio of 2^(n/12): 7 gives about 1.498 and -3 about 0.841.
    // Without the option the effects keep their own ratios, 1.8 and 0.75. Robot accepts 0 but no
    // other amount.
    for (const Case& c :
         std::vector<Case>{{{}, "high-pitch", 1.8},
                           {{"--semitones", "7"}, "high-pitch", std::pow(2.0, 7 / 12.0)},
                           {{"--semitones=+12"}, "high-pitch", 2.0},
                           {{"--semitones", "1"}, "High pitch", std::pow(2.0, 1 / 12.0)},
                           {{}, "low-pitch", 0.75},
                           {{"--semitones", "-12"}, "low-pitch", 0.5},
                           {{"--semitones", "-3"}, "4", std::pow(2.0, -3 / 12.0)},
                           {{"--semitones", "5", "--keep-formants"}, "high-pitch", std::pow(2.0, 5 / 12.0)},
                           {{"--semitones", "0"}, "robot", 0.0}}) {
        SCOPED_TRACE(std::string(c.effect) + (c.options.empty() ? "" : " " + c.options.back()));
        std::vector<std::string> args{"--no-post"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {c.effect, path("buzz.wav"), path("out.wav")});
        ASSERT_EQ(run(args), 0) << errText;
        const std::vector<short> out = readSf(path("out.wav"));
        ASSERT_EQ(out.size(), buzz.size());
        if (c.factor > 0) {
            // The tolerance is 1.5% of the ratio, while neighbouring semitones are about 6% apart,
            // so a result one semitone off fails.
            EXPECT_NEAR(pitch(out) / 150.0, c.factor, 0.015 * c.factor);
        }
    }
    // Semitones 0 is the designed effect to the byte.
    ASSERT_EQ(run({"high-pitch", path("buzz.wav"), path("designed.wav")}), 0) << errText;
    ASSERT_EQ(run({"--semitones", "0", "high-pitch", path("buzz.wav"), path("zero.wav")}), 0) << errText;
    EXPECT_EQ(bytes(path("zero.wav")), bytes(path("designed.wav")));

    // An amount an effect does not take: a usage error that names it, and nothing written.
    // (The input and an output file, or with several effects an output folder, follow the options.)
    enum Then { FILE_OUT, FOLDER_OUT, NOTHING };
    struct Bad {
        std::vector<std::string> args;
        // Tells the loop below which paths to append after the options: an input and a file, an
        // input and a folder, or none.
        Then then;
        const char* says;
    };
    // With several effects each one has to accept the amount: 3 suits high-pitch but not
    // low-pitch, so the whole run is refused. A value outside -12..12, a fraction or an empty text
    // fails before any effect is considered.
    for (const Bad& b : std::vector<Bad>{
             {{"--semitones", "3", "low-pitch"}, FILE_OUT, "--semitones: low-pitch takes -12 to -1, not 3"},
             {{"--semitones", "-2", "high-pitch"}, FILE_OUT, "--semitones: high-pitch takes 1 to 12, not -2"},
             {{"--semitones", "3", "robot"}, FILE_OUT, "--semitones: robot has no amount"},
             {{"--semitones", "3", "--all"}, FOLDER_OUT, "--semitones: no-effect has no amount"},
             {{"--semitones", "3", "--effects", "high-pitch,low-pitch"},
              FOLDER_OUT,
              "--semitones: low-pitch takes -12 to -1"},
             {{"--semitones", "13", "high-pitch"},
              FILE_OUT,
              "--semitones: not a whole number of semitones from -12 to 12: '13'"},
             {{"--semitones", "1.5", "high-pitch"}, FILE_OUT, "not a whole number of semitones"},
             {{"--semitones=", "high-pitch"}, FILE_OUT, "not a whole number of semitones"},
             {{"high-pitch", path("buzz.wav"), path("o.wav"), "--semitones"}, NOTHING, "--semitones needs a value"}}) {
        SCOPED_TRACE(b.says);
        std::vector<std::string> args = b.args;
        // The NOTHING case already contains its paths, since --semitones has to be the very last
        // argument to be without a value.
        if (b.then != NOTHING)
            args.insert(args.end(), {path("buzz.wav"), b.then == FILE_OUT ? path("o.wav") : path("dir")});
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(errText.find(b.says), std::string::npos) << errText;
        EXPECT_FALSE(fs::exists(path("o.wav")));
        EXPECT_FALSE(fs::exists(path("dir")));
    }
    ASSERT_EQ(run({"--help"}), 0);
    EXPECT_NE(outText.find("--semitones N"), std::string::npos);
}
