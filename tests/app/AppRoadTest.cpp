// The road of one recording through the whole application: first start, language, splash,
// options, recording, post-processing, playing every effect, saving, quitting and the next start.

#include <algorithm>

#include "AppTestSupport.h"
#include "Osp/Io/FileRoots.h"
#include "audio/FileOps.h"
#include "voice/FxTable.h"

#include "fonts/BitMapFont.h"
#include "painters/PaImage.h"
#include "painters/PaStretcher.h"
#include "pixels/Bounds.h"
#include "screens/Fx.h"
#include "screens/Menu.h"
#include "screens/Message.h"
#include "screens/Options.h"
#include "screens/Process.h"
#include "screens/Recording.h"
#include "screens/Save.h"
#include "voice/WavProc.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace apptest;

namespace {

std::uint32_t le32(const std::vector<char>& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// Sample rate and sample count of a 16-bit mono WAV file's bytes.
struct WavInfo {
    std::uint32_t rate = 0, samples = 0;
};
WavInfo wavInfo(const std::vector<char>& b) {
    WavInfo w;
    if (b.size() < 44) return w;
    w.rate = le32(b, 24);
    w.samples = le32(b, 40) / 2;
    return w;
}

} // namespace

TEST_F(AppTest, FirstStartShowsTheLanguageListThenTheSplashThenOptions) {
    host->start();
    EXPECT_EQ(host->current(), G::stateFirstLang);
    EXPECT_EQ(GameInterface::surroundColor(), 0xFF202020u);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    EXPECT_TRUE(matchesRef(*host, "firstlang"));

    host->tap(MSK_X, SK_Y); // Select: English
    EXPECT_EQ(host->current(), G::stateSplash);
    EXPECT_EQ(GameInterface::surroundColor(), 0xFF101010u);
    EXPECT_NE(settingsText().find("lang=0"), std::string::npos) << settingsText();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Parlomat"));
    EXPECT_TRUE(matchesRef(*host, "splash"));

    // The options follow 3000 ms after its entry (a click comes sooner: AppHabitsTest).
    host->advance(2980);
    EXPECT_EQ(host->current(), G::stateSplash);
    host->advance(20);
    EXPECT_EQ(host->current(), G::stateOptions);
    // No recording yet: three items, and Quit on the right.
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    EXPECT_TRUE(matchesRef(*host, "options"));
}

TEST_F(AppTest, TheMiddleKeyLeavesTheSplashAtOnce) {
    host->start();
    host->key(GameInterface::KEY_MSK); // Select on the language list
    ASSERT_EQ(host->current(), G::stateSplash);
    host->key(GameInterface::KEY_MSK);
    EXPECT_EQ(host->current(), G::stateOptions);
}

TEST_F(AppTest, RecordingStoppedByStopIsPostProcessedAndLeadsToPlay) {
    startToOptions();
    host->setMicrophone(speech16k(3));
    activateRow(0, OPTIONS_ROWS);
    ASSERT_EQ(host->current(), G::stateRecord);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_RECORD, Str::str_SK_BACK}));
    EXPECT_TRUE(matchesRef(*host, "record"));

    host->tap(MSK_X, SK_Y);
    ASSERT_EQ(host->current(), G::stateRecording);
    EXPECT_EQ(G::getLastPlayedFx(), -1);
    host->advance(1000);
    // The Stop key is there once the microphone has delivered data.
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_STOP, Res::Null}));
    EXPECT_TRUE(matchesRef(*host, "recording"));

    host->advance(1000);
    State* job = G::stateProcess;
    host->tap(MSK_X, SK_Y);
    EXPECT_NE(G::stateProcess, job); // the post-processing job ran
    EXPECT_EQ(host->current(), G::statePlay);
    // The post-processed recording is written back at 8 kHz: all of the 2 s, also the part of
    // the last 0.75 s buffer that was not full at the stop. The processed file is not made yet.
    WavInfo w = wavInfo(appBytes("PlmLastRec.wav"));
    EXPECT_EQ(w.rate, 8000u);
    EXPECT_EQ(w.samples, 2u * 8000u);
    EXPECT_FALSE(has("PlmLastProc.wav"));
    EXPECT_EQ(G::getLastPlayedFx(), -1);
    EXPECT_EQ(G::getCurrFx(), 0);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_OPTIONS, Str::str_SK_PLAY, Str::str_SK_QUIT}));
    EXPECT_TRUE(matchesRef(*host, "play"));
}

TEST_F(AppTest, RecordingStopsByItselfAfterTwentySeconds) {
    startToOptions();
    record(19.9, false);
    host->advance(60);
    EXPECT_EQ(host->current(), G::stateRecording); // 19980 ms after the start
    host->advance(20);
    EXPECT_EQ(host->current(), G::statePlay);
    WavInfo w = wavInfo(appBytes("PlmLastRec.wav"));
    EXPECT_EQ(w.rate, 8000u);
    EXPECT_GT(w.samples, 8000u * 19);
    EXPECT_LE(w.samples, 8000u * 20);
}

TEST_F(AppTest, ANewRecordingGetsItsOwnTwentySeconds) {
    // The first recording's time limit must not cut the next one short.
    startToOptions();
    record(2.0);
    ASSERT_EQ(host->current(), G::statePlay);
    host->tap(LSK_X, SK_Y); // Options
    host->setMicrophone(speech16k(21));
    activateRow(0, OPTIONS_ROWS_SAVE); // Record: the take is not saved, so first the question
    ASSERT_EQ(host->current(), G::stateAskDiscard);
    host->key(GameInterface::KEY_LSK); // Yes
    ASSERT_EQ(host->current(), G::stateRecord);
    host->tap(MSK_X, SK_Y);
    ASSERT_EQ(host->current(), G::stateRecording);
    host->advance(19500);
    EXPECT_EQ(host->current(), G::stateRecording);
    host->advance(600);
    EXPECT_EQ(host->current(), G::statePlay); // at its own 20 s
}

TEST_F(AppTest, TheRecordingLampBlinksEverySixteenFrames) {
    startToOptions();
    host->setMicrophone(speech16k(4));
    activateRow(0, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y);
    ASSERT_EQ(host->current(), G::stateRecording);
    // The lamp's middle, lit or not, one frame (10 ms) at a time.
    Bounds b;
    G::piMicLedFlash->getBounds(&b);
    std::size_t at = static_cast<std::size_t>(b.y + b.h / 2) * W + static_cast<std::size_t>(b.x + b.w / 2);
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 200; i++) {
        host->advance(Recording::FRAME_MS);
        seen.push_back(backBufferPicture()[at]);
    }
    std::vector<int> runs{1};
    for (std::size_t i = 1; i < seen.size(); i++) {
        if (seen[i] == seen[i - 1])
            runs.back()++;
        else
            runs.push_back(1);
    }
    ASSERT_GE(runs.size(), 6u) << "the lamp does not blink";
    // Whole runs (not the first and the last, which the window cuts): 16 frames lit, 16 dark.
    for (std::size_t i = 1; i + 1 < runs.size(); i++) EXPECT_EQ(runs[i], 16) << "run " << i;
}

TEST_F(AppTest, EveryEffectPlaysAndTheSameEffectPlaysAgainWithoutProcessing) {
    startToPlay();
    std::vector<std::vector<char>> results;
    for (int fx = 0; fx < FxTable::COUNT; fx++) {
        SCOPED_TRACE("effect " + std::to_string(fx));
        ASSERT_EQ(G::getCurrFx(), fx);
        std::size_t before = host->played().size();
        EXPECT_TRUE(playToEnd());
        EXPECT_EQ(G::getLastPlayedFx(), fx);
        std::vector<char> processed = appBytes("PlmLastProc.wav");
        WavInfo w = wavInfo(processed);
        EXPECT_EQ(w.rate, 8000u);
        EXPECT_GT(w.samples, 4000u);
        // The speaker took at least the whole clip.
        EXPECT_GE(host->played().size() - before, w.samples * (host->audio().lastPlaybackFormat().sampleRate / 8000));
        results.push_back(processed);
        host->key(GameInterface::KEY_RIGHT);
    }
    EXPECT_EQ(G::getCurrFx(), 0); // wrapped round
    for (int fx = 1; fx < FxTable::COUNT; fx++)
        EXPECT_NE(results[fx], results[0]) << "effect " << fx << " changed nothing";

    // Play, let it end, Play again with the same effect: no processing the second time.
    EXPECT_TRUE(playToEnd());
    std::vector<char> first = appBytes("PlmLastProc.wav");
    EXPECT_FALSE(playToEnd());
    EXPECT_EQ(appBytes("PlmLastProc.wav"), first);
}

TEST_F(AppTest, PlayingShowsStopAndStopReturnsToPlay) {
    startToPlay();
    host->tap(MSK_X, SK_Y);
    ASSERT_EQ(host->current(), G::statePlaying);
    host->advance(500);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_STOP, Res::Null}));
    EXPECT_TRUE(host->audio().playbackRunning());
    EXPECT_TRUE(matchesRef(*host, "playing"));
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::statePlay);
    EXPECT_FALSE(host->audio().playbackRunning());
}

TEST_F(AppTest, ProcessingShowsItsProgressBetweenTwoSteps) {
    startToPlay();
    host->key(GameInterface::KEY_RIGHT); // Robot
    pressMskOnly();
    // Step by step up to half-way: the moment of the picture does not depend on timing.
    host->iterate();
    auto* job = dynamic_cast<Process*>(host->current());
    ASSERT_NE(job, nullptr);
    for (int i = 0; i < 100000 && job->proc->getLastProgress() < 512; i++) host->iterate();
    ASSERT_EQ(host->current(), job);
    EXPECT_EQ(job->next, G::statePlaying);
    EXPECT_EQ(job->cancel, G::statePlay);
    int p = job->proc->getLastProgress();
    EXPECT_GT(p, 0);
    EXPECT_LT(p, 1024);
    EXPECT_EQ(labels(), (Labels{Res::Null, Res::Null, Res::Null}));
    EXPECT_TRUE(matchesRef(*host, "processing"));
    host->settle();
    EXPECT_EQ(host->current(), G::statePlaying);
}

TEST_F(AppTest, SavingTwiceSaysWhereTheFirstWentAndAnotherEffectMakesTheNextFile) {
    // The data folder inside the home folder: the message shows the path from "~".
    ScopedHome home(dir.string());
    startToPlay();
    host->key(GameInterface::KEY_RIGHT); // Robot
    EXPECT_TRUE(playToEnd());
    host->tap(LSK_X, SK_Y); // Options
    ASSERT_EQ(host->current(), G::stateOptions);
    // With a recording: Save offered, and Back on the right.
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_BACK}));
    EXPECT_TRUE(matchesRef(*host, "options-save"));

    State* job = G::stateProcess;
    activateRow(1, OPTIONS_ROWS_SAVE); // Save
    EXPECT_EQ(G::stateProcess, job);   // the processed file holds Robot already
    ASSERT_EQ(host->current(), G::stateSave);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
    EXPECT_TRUE(matchesRef(*host, "saved"));
    std::vector<char> processed = appBytes("PlmLastProc.wav");
    ASSERT_FALSE(processed.empty());
    EXPECT_EQ(appBytes("rec_00000.wav"), processed);
    EXPECT_EQ(text(Save::uriStrId), "~/Parlomat/rec_00000.wav");
    // The host hears of each saved file once, by its real path.
    EXPECT_EQ(host->game()->takeSavedPath(), host->appFile("rec_00000.wav"));
    EXPECT_EQ(host->game()->takeSavedPath(), "");

    host->tap(MSK_X, SK_Y); // OK
    ASSERT_EQ(host->current(), G::stateOptions);
    // The same take and effect again: where it went, and no second copy.
    activateRow(1, OPTIONS_ROWS_SAVE);
    ASSERT_EQ(host->current(), G::stateSave);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
    EXPECT_TRUE(matchesRef(*host, "already-saved"));
    EXPECT_EQ(text(Save::uriStrId), "~/Parlomat/rec_00000.wav");
    EXPECT_FALSE(has("rec_00001.wav"));
    EXPECT_EQ(host->game()->takeSavedPath(), "");
    host->tap(MSK_X, SK_Y); // OK
    ASSERT_EQ(host->current(), G::stateOptions);

    // Another effect of the same take is the next file; Robot again is still the first one.
    host->tap(RSK_X, SK_Y);              // Back to the play screen
    host->key(GameInterface::KEY_RIGHT); // Backwards, not played
    host->tap(LSK_X, SK_Y);
    activateRow(1, OPTIONS_ROWS_SAVE);
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateSave);
    EXPECT_NE(G::stateProcess, job); // processed first
    EXPECT_EQ(text(Save::uriStrId), "~/Parlomat/rec_00001.wav");
    EXPECT_NE(appBytes("rec_00001.wav"), processed);
    EXPECT_EQ(host->game()->takeSavedPath(), host->appFile("rec_00001.wav"));
    host->tap(MSK_X, SK_Y);
    host->tap(RSK_X, SK_Y);
    host->key(GameInterface::KEY_LEFT); // Robot
    host->tap(LSK_X, SK_Y);
    activateRow(1, OPTIONS_ROWS_SAVE);
    ASSERT_EQ(host->current(), G::stateSave);
    EXPECT_EQ(text(Save::uriStrId), "~/Parlomat/rec_00000.wav");
    EXPECT_FALSE(has("rec_00002.wav"));

    // Once the user has removed that file, saving makes one again.
    std::filesystem::remove(host->appFile("rec_00000.wav"));
    host->tap(MSK_X, SK_Y);
    activateRow(1, OPTIONS_ROWS_SAVE);
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateSave);
    EXPECT_EQ(text(Save::uriStrId), "~/Parlomat/rec_00002.wav");
    EXPECT_EQ(appBytes("rec_00002.wav").size(), processed.size()); // Robot anew: its own random voice
}

namespace {

// Names another program takes at the moment of the copy (FileOps::beforeCopyAsNew): the first
// `steal` destinations asked for.
int copiesAsked = 0;
int steal = 0;
std::vector<std::string> stolen;
void takeTheName(const Osp::Base::String& to) {
    if (copiesAsked++ >= steal) return;
    std::string native;
    ASSERT_TRUE(Osp::Io::FileRoots::toNativePath(to, native));
    std::ofstream(native) << "another program's save";
    stolen.push_back(native);
}

} // namespace

// A name taken between the listing and the copy is left to its new owner and the next free one
// is asked for, as often as it takes (up to Save::MAX_TRIES); only a folder that fills faster
// than that ends in the file error, with nothing replaced.
TEST_F(AppTest, SavingRetriesWhenTheNameIsTakenAtTheMomentOfTheCopy) {
    startToPlay();
    EXPECT_TRUE(playToEnd());
    const struct {
        int steal;
        bool saved;
    } cases[] = {{1, true}, {5, true}, {Save::MAX_TRIES, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steal);
        copiesAsked = 0;
        steal = c.steal;
        stolen.clear();
        FileOps::beforeCopyAsNew = takeTheName;
        host->key(GameInterface::KEY_RIGHT); // another effect each time: a new file to save
        host->tap(LSK_X, SK_Y);              // Options
        activateRow(1, OPTIONS_ROWS_SAVE);   // Save: the effect is made first, then saved
        host->advance(5000);
        FileOps::beforeCopyAsNew = nullptr;
        EXPECT_EQ(stolen.size(), static_cast<std::size_t>(c.steal));
        for (const std::string& name : stolen) {
            std::vector<char> b = fileBytes(name);
            EXPECT_TRUE(std::string(b.begin(), b.end()) == "another program's save") << name << " was replaced";
        }
        if (c.saved) {
            EXPECT_EQ(copiesAsked, c.steal + 1);
            ASSERT_EQ(host->current(), G::stateSave);
            ASSERT_NE(Save::lastSavedPath(), nullptr);
            std::string saved;
            ASSERT_TRUE(Osp::Io::FileRoots::toNativePath(*Save::lastSavedPath(), saved));
            EXPECT_EQ(std::find(stolen.begin(), stolen.end(), saved), stolen.end());
            EXPECT_TRUE(fileBytes(saved) == appBytes("PlmLastProc.wav")) << saved;
            host->tap(MSK_X, SK_Y); // OK: the options
            host->tap(RSK_X, SK_Y); // Back: the play screen
            ASSERT_EQ(host->current(), G::statePlay);
        } else {
            EXPECT_EQ(copiesAsked, Save::MAX_TRIES);
            EXPECT_EQ(errorCode(), MessageAndQuit::FILE_ERROR);
        }
    }
}

TEST_F(AppTest, TheSavedPathIsTheRealOneBrokenAfterSlashesToFitTheMessage) {
    // A data folder outside the home folder, deep enough to need several rows.
    std::filesystem::path deep = dir / "a rather long folder name" / "and another one" / "x";
    host.reset();
    host = std::make_unique<Osp::Testhost::AppTestHost>(deep.string());
    ScopedHome home("/nonexistent-home");
    startToPlay();
    EXPECT_TRUE(playToEnd());
    host->tap(LSK_X, SK_Y);
    activateRow(1, OPTIONS_ROWS_SAVE);
    ASSERT_EQ(host->current(), G::stateSave);
    std::string shown = text(Save::uriStrId), joined;
    BitMapFont* font = Res::getFont(G::fntSmall);
    std::istringstream rows(shown);
    int n = 0;
    for (std::string row; std::getline(rows, row); n++) {
        Osp::Base::String r(row.c_str());
        // Wider only where one folder name alone is (the test's own folder).
        if (row.find('/') + 1 < row.size()) {
            EXPECT_LE(font->getStringWidth(&r), Message::TEXT_W) << row;
        }
        EXPECT_EQ(row.back() == '/' || rows.eof(), true) << "a row ends after a slash: " << row;
        joined += row;
    }
    EXPECT_GE(n, 3) << shown;
    EXPECT_EQ(joined, host->appFile("rec_00000.wav"));
}

TEST_F(AppTest, SavingAfterChangingTheEffectProcessesFirst) {
    startToPlay();
    EXPECT_TRUE(playToEnd());           // No effect
    host->key(GameInterface::KEY_LEFT); // the last effect, not processed yet
    host->tap(LSK_X, SK_Y);
    State* job = G::stateProcess;
    activateRow(1, OPTIONS_ROWS_SAVE);
    EXPECT_NE(G::stateProcess, job);
    ASSERT_EQ(host->current(), G::stateSave);
    EXPECT_EQ(G::getLastPlayedFx(), FxTable::COUNT - 1);
    EXPECT_EQ(appBytes("rec_00000.wav"), appBytes("PlmLastProc.wav"));
}

TEST_F(AppTest, QuitRemovesTheTemporaryFilesAndTheNextStartUsesTheSavedLanguage) {
    host->start();
    activateRow(2, 5); // Español
    ASSERT_EQ(host->current(), G::stateSplash);
    host->advance(3000);
    record(2.0);
    ASSERT_EQ(host->current(), G::statePlay);
    playToEnd();
    host->tap(LSK_X, SK_Y);
    activateRow(1, OPTIONS_ROWS_SAVE); // Save
    ASSERT_TRUE(has("rec_00000.wav"));
    host->tap(MSK_X, SK_Y);
    host->tap(RSK_X, SK_Y); // Back to Play
    ASSERT_EQ(host->current(), G::statePlay);
    ASSERT_TRUE(has("PlmLastRec.wav"));
    ASSERT_TRUE(has("PlmLastProc.wav"));

    host->tap(RSK_X, SK_Y); // Quit
    EXPECT_FALSE(host->running());
    EXPECT_FALSE(has("PlmLastRec.wav"));
    EXPECT_FALSE(has("PlmLastProc.wav"));
    EXPECT_TRUE(has("rec_00000.wav"));
    EXPECT_NE(settingsText().find("lang=2"), std::string::npos) << settingsText();

    restart();
    EXPECT_EQ(host->current(), G::stateSplash);
    EXPECT_EQ(Res::getCurrLangIndex(), 2);
    EXPECT_EQ(GameInterface::surroundColor(), 0xFF101010u);
    host->advance(3000);
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
}

TEST_F(AppTest, TheStartRemovesWhatAKilledSaveLeft) {
    // A run killed during Save left its temporary file; a process id of no running process
    // stands for it. Other files, and the temporaries of a run that is still going, stay.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    startToOptions();
    const std::string killed = "rec_00000.wav.part" + std::to_string(dead) + ".0";
    const std::string running = "rec_00001.wav.part" + std::to_string(::getpid()) + ".7";
    for (const std::string& name : {killed, running, std::string("rec_00002.wav"), std::string("notes.part1.1")})
        std::ofstream(host->appFile(name)) << "data";
    restart();
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateOptions);
    EXPECT_FALSE(has(killed));
    EXPECT_TRUE(has(running));
    EXPECT_TRUE(has("rec_00002.wav"));
    EXPECT_TRUE(has("notes.part1.1"));
}

TEST_F(AppTest, QuitOnTheOptionsListEndsTheApplication) {
    startToOptions();
    host->tap(RSK_X, SK_Y);
    EXPECT_FALSE(host->running());
}

TEST_F(AppTest, ReturningToOptionsFocusesTheItemLeftLast) {
    startToPlay();
    host->tap(LSK_X, SK_Y);
    tapRow(2, OPTIONS_ROWS_SAVE); // focus Help without opening it
    EXPECT_EQ(host->current(), G::stateOptions);
    host->tap(RSK_X, SK_Y); // Back
    ASSERT_EQ(host->current(), G::statePlay);
    host->tap(LSK_X, SK_Y);
    host->key(GameInterface::KEY_MSK); // activates the focused item
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_NEXT, Str::str_SK_BACK})); // the help text
}

TEST_F(AppTest, HelpPagesTellTheFolderInUseTheKeysImportLiveMyRecordingsAndTheCommands) {
    // The data folder inside the home folder: written from "~", as the saved message does.
    ScopedHome home(dir.string());
    startToOptions();
    activateRow(1, OPTIONS_ROWS);
    // Next (or Right) steps on, Left back; the last page has OK; Back leaves from any page.
    const struct {
        const char* ref;
        const char* says; // a part of the page's English text
    } pages[] = {
        {"help", "Stop or Escape ends it"},
        {"help-save", "keeps the effect shown as the next numbered file in the folder\n~/Parlomat"},
        {"help-keys", "F11: fullscreen"},
        {"help-more", "parlomat FILE"},
        {"help-recordings", "Copy folder path puts its path on the clipboard"},
        {"help-live", "N turns Natural voice on and off"},
        {"help-commands", "--play-into-mic FILE"},
    };
    for (std::size_t i = 0; i < std::size(pages); i++) {
        SCOPED_TRACE(pages[i].ref);
        bool last = i + 1 == std::size(pages);
        EXPECT_EQ(labels(),
                  (Labels{Res::Null, last ? Str::str_SK_OK : Str::str_SK_NEXT, last ? Res::Null : Str::str_SK_BACK}));
        EXPECT_NE(text(Options::helpStrId).find(pages[i].says), std::string::npos) << text(Options::helpStrId);
        EXPECT_TRUE(matchesRef(*host, pages[i].ref));
        if (i == 1) {
            host->key(GameInterface::KEY_LEFT);
            EXPECT_NE(text(Options::helpStrId).find(pages[0].says), std::string::npos);
            host->key(GameInterface::KEY_RIGHT);
        }
        if (!last) host->tap(MSK_X, SK_Y); // Next
    }
    host->key(GameInterface::KEY_RIGHT); // nothing after the last page
    EXPECT_NE(text(Options::helpStrId).find(pages[std::size(pages) - 1].says), std::string::npos);
    host->tap(MSK_X, SK_Y); // OK
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    // Back from the first page.
    activateRow(1, OPTIONS_ROWS);
    host->tap(RSK_X, SK_Y);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    EXPECT_EQ(Menu::getFocusedStrId(), Str::str_MI_HELP);
}

// Every page in every language fits its box on the screen, above the soft keys.
TEST_F(AppTest, EveryHelpPageFitsTheScreenInEveryLanguage) {
    startToOptions();
    const std::int32_t was = Res::getCurrLangIndex();
    for (std::int32_t lang = 0; lang < Res::LANG_COUNT; lang++) {
        Res::setCurrLangIndex(lang);
        activateRow(1, OPTIONS_ROWS);
        for (std::int32_t page = 0; page < Options::helpPageCount(); page++) {
            SCOPED_TRACE(testing::Message() << "language " << lang << ", page " << page);
            EXPECT_GE(Bounds::get(G::psWndBg, Bounds::TOP), 0);
            EXPECT_LT(Bounds::get(G::psWndBg, Bounds::BOTTOM), SkBar::y1);
            host->tap(MSK_X, SK_Y); // Next, OK on the last
        }
        EXPECT_EQ(host->current(), G::stateOptions);
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    }
    Res::setCurrLangIndex(was);
}

TEST_F(AppTest, HelpNamesADataFolderOutsideTheHomeFolderInFull) {
    startToOptions();
    activateRow(1, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y);
    std::string shown = text(Options::helpStrId);
    std::string folder = std::filesystem::path(host->appFile("x")).parent_path().string();
    // Broken after slashes to fit the box: the rows joined give the folder.
    std::string joined;
    for (char c : shown.substr(shown.find('\n') + 1))
        if (c != '\n') joined += c;
    EXPECT_NE(joined.find(folder), std::string::npos) << shown;
    EXPECT_EQ(shown.find("~/"), std::string::npos) << shown;
}

TEST_F(AppTest, TheStopKeyComesWithTheFirstRecordedData) {
    startToOptions();
    host->setMicrophone(speech16k(3));
    activateRow(0, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y);
    host->advance(500); // the first 0.75 s buffer is not full yet
    EXPECT_EQ(labels(), (Labels{Res::Null, Res::Null, Res::Null}));
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateRecording);
    host->advance(300);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_STOP, Res::Null}));
}

TEST_F(AppTest, KeysQueuedForAScreenNeverReachTheNextOne) {
    startToOptions();
    // Two presses of the middle key in one go: the first chooses Record, the second must not
    // start the recording on the screen that follows.
    host->game()->keyPressed(GameInterface::KEY_MSK);
    host->game()->keyReleased(GameInterface::KEY_MSK);
    host->game()->keyPressed(GameInterface::KEY_MSK);
    host->game()->keyReleased(GameInterface::KEY_MSK);
    host->settle();
    EXPECT_EQ(host->current(), G::stateRecord);
    EXPECT_FALSE(host->audio().captureRunning());
}

TEST_F(AppTest, TouchesInPhoneDevicePixelsReachTheScreensConverted) {
    host->start();
    ASSERT_EQ(host->current(), G::stateFirstLang);
    // The band above the picture (device y < 160) gives negative logical y and hits nothing.
    host->tapDevice(0, 0);
    host->tapDevice(240, 100);
    EXPECT_EQ(host->current(), G::stateFirstLang);
    // The middle soft key at logical (120, 304) is device (240, 160 + 608).
    host->tapDevice(240, 768);
    EXPECT_EQ(host->current(), G::stateSplash);
}
