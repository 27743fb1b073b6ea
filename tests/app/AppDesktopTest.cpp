// What the desktop adds around the screens: the volume shown after each change and kept in the
// settings, and imports that say in the window what became of the file.

#include "AppTestSupport.h"

#include "screens/Notice.h"
#include "screens/VolumeOverlay.h"

using namespace apptest;

namespace {

class AppDesktopTest : public AppTest {
protected:
    // One iteration, so that the picture is made anew.
    std::vector<std::uint32_t> shown() {
        host->iterate();
        return host->picture();
    }
    bool import(double seconds, bool cut = false) {
        std::vector<std::int16_t> s = speech16k(seconds);
        return host->game()->importRecording(s.data(), static_cast<std::int32_t>(s.size()), 16000, cut);
    }
    // The length in seconds at 8 kHz of the recording file (after its post-processing).
    double recordingSeconds() const {
        return static_cast<double>(std::filesystem::file_size(host->appFile("PlmLastRec.wav")) - 44) / 16000.0;
    }
};

} // namespace

TEST_F(AppDesktopTest, EachVolumeChangeIsShownForASecondOverThePictureOnly) {
    startToOptions();
    host->game()->changeVolume(1);
    EXPECT_EQ(AudioDev::volumeLevel, 60);
    EXPECT_TRUE(matchesRef(shown(), "volume"));
    EXPECT_TRUE(matchesRef(backBufferPicture(), "options")); // never drawn into the back buffer
    // The host is told to come back when it goes, with nothing else due.
    std::int32_t wait = host->game()->msUntilDue();
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, VolumeOverlay::SHOW_MS);
    host->advance(VolumeOverlay::SHOW_MS - 20);
    EXPECT_TRUE(matchesRef(shown(), "volume"));
    host->advance(30);
    EXPECT_TRUE(matchesRef(shown(), "options"));
    EXPECT_EQ(host->game()->msUntilDue(), -1);

    // Mute keeps the level; a step ends the mute.
    host->game()->toggleMute();
    EXPECT_TRUE(AudioDev::muted);
    EXPECT_EQ(AudioDev::playVolume(), 0);
    EXPECT_TRUE(matchesRef(shown(), "volume-muted"));
    host->game()->changeVolume(-1);
    EXPECT_FALSE(AudioDev::muted);
    EXPECT_EQ(AudioDev::playVolume(), 50);
}

TEST_F(AppDesktopTest, TheVolumeAndTheMuteAreKeptForTheNextStart) {
    startToOptions();
    for (int i = 0; i < 3; i++) host->game()->changeVolume(-1);
    host->game()->toggleMute();
    EXPECT_NE(settingsText().find("volume=20\n"), std::string::npos) << settingsText();
    EXPECT_NE(settingsText().find("muted=1\n"), std::string::npos) << settingsText();
    restart();
    EXPECT_EQ(AudioDev::volumeLevel, 20);
    EXPECT_TRUE(AudioDev::muted);
    EXPECT_FALSE(VolumeOverlay::visible()); // nothing shown at start

    // A value that is no volume (hand-edited, damaged) is not taken: the start's 50, unmuted.
    for (const char* bad : {"volume=55\nmuted=2\n", "volume=-10\nmuted=x\n", "volume=100\n", "volume=\n"}) {
        host.reset();
        std::ofstream(dir / "settings") << "lang=0\n" << bad;
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        host->start();
        EXPECT_EQ(AudioDev::volumeLevel, 50) << bad;
        EXPECT_FALSE(AudioDev::muted) << bad;
    }
}

TEST_F(AppDesktopTest, ARefusedImportSaysWhyAndOkReturnsToTheScreenUnchanged) {
    using P = GameInterface::ImportProblem;
    const struct {
        P problem;
        std::int32_t* reason;
    } cases[] = {{P::Missing, &Str::str_IMPORT_MISSING_TXT},       {P::Folder, &Str::str_IMPORT_FOLDER_TXT},
                 {P::Unreadable, &Str::str_IMPORT_UNREADABLE_TXT}, {P::Empty, &Str::str_IMPORT_EMPTY_TXT},
                 {P::NotAudio, &Str::str_IMPORT_NOT_AUDIO_TXT},    {P::Damaged, &Str::str_IMPORT_DAMAGED_TXT}};
    startToOptions();
    for (const auto& c : cases) {
        ASSERT_TRUE(host->game()->showImportRefused(c.problem, "notes.wav"));
        auto* n = dynamic_cast<Notice*>(host->current());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->title, Str::str_DLG_TITLE_NOT_IMPORTED);
        EXPECT_EQ(text(n->text), "notes.wav\n" + text(*c.reason));
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
        EXPECT_FALSE(host->game()->acceptsImport()); // one thing at a time
        if (c.problem == P::NotAudio) {
            EXPECT_TRUE(matchesRef(shown(), "import-refused"));
        }
        host->key(GameInterface::KEY_MSK); // OK, from the keyboard
        ASSERT_EQ(host->current(), G::stateOptions);
        EXPECT_TRUE(matchesRef(shown(), "options"));
        EXPECT_FALSE(has("PlmLastRec.wav"));
    }
    // Not while another screen is up: nothing shown.
    activateRow(0, OPTIONS_ROWS); // Record
    EXPECT_FALSE(host->game()->showImportRefused(P::Empty, "a.wav"));
    EXPECT_EQ(host->current(), G::stateRecord);
}

TEST_F(AppDesktopTest, AFileLongerThanTwentySecondsSaysItWasCut) {
    startToOptions();
    ASSERT_TRUE(import(25.0));
    auto* n = dynamic_cast<Notice*>(host->current());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->title, Str::str_DLG_TITLE_IMPORTED);
    EXPECT_EQ(text(n->text), text(Str::str_IMPORT_CUT_TXT));
    EXPECT_TRUE(matchesRef(shown(), "import-cut"));
    host->advance(1000);
    EXPECT_EQ(host->current(), n); // it waits for OK
    host->tap(MSK_X, SK_Y);
    host->advance(3000);
    ASSERT_EQ(host->current(), G::statePlay);
    EXPECT_TRUE(matchesRef(shown(), "play"));
    EXPECT_DOUBLE_EQ(recordingSeconds(), 20.0);

    // The reader's word that it cut the file is enough, whatever the length handed over.
    ASSERT_TRUE(import(3.0, true));
    host->key(GameInterface::KEY_LSK); // Yes: the take in place was never saved
    EXPECT_NE(dynamic_cast<Notice*>(host->current()), nullptr);
}

TEST_F(AppDesktopTest, AnotherFileIsTakenOnThePlayScreenAlsoWhileItPlays) {
    startToOptions();
    ASSERT_TRUE(import(2.0));
    host->advance(3000);
    ASSERT_EQ(host->current(), G::statePlay);
    ASSERT_TRUE(import(3.0));
    ASSERT_EQ(host->current(), G::stateAskDiscard); // the take in place was never saved
    host->key(GameInterface::KEY_LSK);              // Yes
    host->advance(3000);
    ASSERT_EQ(host->current(), G::statePlay);
    EXPECT_DOUBLE_EQ(recordingSeconds(), 3.0);

    host->tap(MSK_X, SK_Y); // Play
    ASSERT_EQ(host->current(), G::statePlaying);
    ASSERT_TRUE(import(1.0));
    EXPECT_FALSE(host->audio().playbackRunning());
    host->key(GameInterface::KEY_LSK); // Yes to the question
    host->advance(3000);
    ASSERT_EQ(host->current(), G::statePlay);
    EXPECT_DOUBLE_EQ(recordingSeconds(), 1.0);
    EXPECT_FALSE(has("PlmLastProc.wav")); // the old effect's file went with the old recording
}
