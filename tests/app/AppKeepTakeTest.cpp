// A take left behind by a run that did not end cleanly (killed, crashed, a power cut) is offered
// back at the next start instead of being deleted without a word; what is not a take at the
// recording's name (a link, a pipe, a header alone) is removed, never followed.

#include <sys/stat.h>

#include "AppTestSupport.h"
#include "fmk/GnoArray.h"
#include "screens/Splash.h"
#include "voice/WavFile.h"

using namespace apptest;

namespace fs = std::filesystem;

namespace {

std::string le(std::uint32_t v, int n) {
    std::string b;
    for (int i = 0; i < n; i++) b += static_cast<char>(v >> (8 * i));
    return b;
}

std::string pcm(const std::vector<std::int16_t>& s) {
    std::string b;
    for (std::int16_t v : s) b += le(static_cast<std::uint16_t>(v), 2);
    return b;
}

// A canonical mono 16-bit WAV of the samples at rate.
std::string wav(const std::vector<std::int16_t>& s, std::uint32_t rate) {
    std::string data = pcm(s);
    return "RIFF" + le(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" +
           le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

class AppKeepTakeTest : public AppTest {
public:
    fs::path folder() const { return dir / "Parlomat"; }
    void leave(const std::string& bytes) {
        fs::create_directories(folder());
        std::ofstream(folder() / "PlmLastRec.wav", std::ios::binary) << bytes;
    }
    // A first start in English up to the end of the splash.
    void startPastSplash() {
        host->start();
        ASSERT_EQ(host->current(), G::stateFirstLang);
        host->tap(MSK_X, SK_Y);
        host->advance(3000);
    }
};

} // namespace

TEST_F(AppKeepTakeTest, ATakeLeftBehindIsOfferedAndYesMakesItTheRecording) {
    const std::vector<std::int16_t> speech = speech16k(2);
    std::vector<std::int16_t> processed(speech.begin(), speech.begin() + 16000); // as at 8 kHz: 2 s
    const struct {
        const char* what;
        std::string bytes;
        bool postProcessed; // Yes post-processes it first, as a fresh recording
    } cases[] = {
        // Killed on the play screen: the post-processed take at 8000 Hz, kept as it is.
        {"a post-processed take", wav(processed, 8000), false},
        // Killed after Stop, before the post-processing ended: the 16 kHz recording.
        {"a recording not yet post-processed", wav(speech, 16000), true},
        // Killed while recording: the header was never written (44 zero bytes, then samples).
        {"a recording cut by the kill", std::string(44, '\0') + pcm(speech), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        leave(c.bytes);
        fs::create_directories(folder());
        std::ofstream(folder() / "PlmLastProc.wav") << "an effect of it";
        startPastSplash();
        ASSERT_EQ(host->current(), G::stateKeepTake);
        EXPECT_EQ(text(Str::str_KEEP_LAST_TAKE), "A recording from last time was not saved. Keep it?");
        EXPECT_EQ(labels(), (Labels{Str::str_SK_YES, Res::Null, Str::str_SK_NO}));
        EXPECT_TRUE(matchesRef(*host, "keep-take"));
        EXPECT_FALSE(has("PlmLastProc.wav")); // what was made from it went at the start
        // A pause leaves the question up.
        host->pause();
        host->resume();
        host->advance(500);
        ASSERT_EQ(host->current(), G::stateKeepTake);
        host->tap(LSK_X, SK_Y); // Yes
        host->advance(3000);
        ASSERT_EQ(host->current(), G::statePlay);
        EXPECT_TRUE(G::takeAtRisk()); // never saved: asked about before it is thrown away
        std::vector<char> now = appBytes("PlmLastRec.wav");
        if (c.postProcessed) {
            std::string path = host->appFile("PlmLastRec.wav");
            ArrPtr<std::int32_t> loaded(WavFile::load8Khz(path));
            ASSERT_TRUE(loaded) << "an 8 kHz take now";
            EXPECT_EQ(arrLen(loaded.get()), 16000);
        } else {
            EXPECT_EQ(std::string(now.begin(), now.end()), c.bytes);
        }
        // Saved like any take.
        host->tap(LSK_X, SK_Y);            // Options
        activateRow(1, OPTIONS_ROWS_SAVE); // Save
        ASSERT_EQ(host->current(), G::stateSave);
        EXPECT_TRUE(has("rec_00000.wav"));
        EXPECT_FALSE(G::takeAtRisk());
    }
}

TEST_F(AppKeepTakeTest, NoDeletesTheTakeAndAnUnansweredQuestionIsAskedAgain) {
    leave(wav(speech16k(1), 16000));
    startPastSplash();
    ASSERT_EQ(host->current(), G::stateKeepTake);
    // Ended with the question up (closing, a signal): the take stays for the next start.
    host->quit();
    EXPECT_TRUE(has("PlmLastRec.wav"));
    host.reset();
    host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
    host->start(); // the language is known now
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateKeepTake);
    host->tap(RSK_X, SK_Y); // No
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_FALSE(has("PlmLastRec.wav"));
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    // Asked once: the next start goes straight to the options.
    restart();
    host->advance(3000);
    EXPECT_EQ(host->current(), G::stateOptions);
}

// What lies at the application's names and is not a take is removed at start, never followed
// or read; nothing is asked.
TEST_F(AppKeepTakeTest, WhatIsNotATakeAtOurNamesIsRemovedAtStartAndNothingIsAsked) {
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside.wav");
    const std::string outsideBytes = wav(speech16k(1), 16000);
    enum class What { Link, Pipe, HeaderOnly, Empty };
    const struct {
        const char* what;
        What kind;
    } cases[] = {
        {"a link to a take elsewhere", What::Link},
        {"a pipe", What::Pipe},
        {"a header and no sample", What::HeaderOnly},
        {"an empty file", What::Empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        std::ofstream(outside, std::ios::binary) << outsideBytes;
        fs::create_directories(folder());
        const fs::path rec = folder() / "PlmLastRec.wav";
        switch (c.kind) {
        case What::Link:
            fs::create_symlink(outside, rec);
            fs::create_symlink(outside, folder() / "PlmLastProc.wav");
            break;
        case What::Pipe: ASSERT_EQ(::mkfifo(rec.c_str(), 0600), 0); break;
        case What::HeaderOnly: leave(std::string(44, '\0')); break;
        case What::Empty: leave(""); break;
        }
        startPastSplash();
        EXPECT_EQ(host->current(), G::stateOptions);
        EXPECT_FALSE(fs::exists(fs::symlink_status(rec)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / "PlmLastProc.wav")));
        std::vector<char> kept = fileBytes(outside.string());
        EXPECT_EQ(std::string(kept.begin(), kept.end()), outsideBytes);
    }
    fs::remove(outside);
}
