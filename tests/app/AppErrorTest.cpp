// The error screens: what leads to each code, what the screen shows, and that only its OK key
// ends the application.

#include "AppTestSupport.h"
#include "Osp/System/RuntimeInfo.h"
#include "fmk/GnoArray.h"
#include "screens/Fx.h"
#include "voice/WavProc.h"

#include "Osp/Io/FileRoots.h"

using namespace apptest;

namespace fs = std::filesystem;

namespace {

class AppErrorTest : public AppTest {
protected:
    // A directory with something in it where a file is expected: it can be neither deleted,
    // read nor written as a file.
    void blockWithDirectory(const std::string& name) {
        fs::remove(host->appFile(name));
        fs::create_directories(host->appFile(name) + "/inside");
    }
    void damageRecording() {
        std::ofstream(host->appFile("PlmLastRec.wav"), std::ios::binary | std::ios::trunc) << "not a wav file";
    }
    // From a fresh options list (Record focused) into the recording screen, as far as it goes.
    void tryToRecord() {
        host->setMicrophone(speech16k(2));
        host->key(GameInterface::KEY_MSK);
        if (host->current() == G::stateRecord) host->tap(MSK_X, SK_Y);
    }
    // OK on the error screen ends the application; nothing else does.
    void expectOnlyOkEnds() {
        ASSERT_NE(errorCode(), -1);
        State* screen = host->current();
        host->tap(LSK_X, SK_Y);
        host->tap(RSK_X, SK_Y);
        host->key(GameInterface::KEY_LSK);
        host->pause();
        host->resume();
        host->advance(1000);
        EXPECT_EQ(host->current(), screen);
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
        host->tap(MSK_X, SK_Y);
        EXPECT_FALSE(host->running());
    }
};

} // namespace

TEST_F(AppErrorTest, NoMicrophone) {
    startToOptions();
    host->audio().hasCaptureDevice = false;
    host->key(GameInterface::KEY_MSK); // Record: the recorder cannot be prepared
    EXPECT_EQ(errorCode(), 6);
    expectOnlyOkEnds();
}

TEST_F(AppErrorTest, MicrophoneThatDoesNotStart) {
    startToOptions();
    host->audio().startFails = true;
    host->key(GameInterface::KEY_MSK);
    ASSERT_EQ(host->current(), G::stateRecord);
    host->tap(MSK_X, SK_Y); // Record: the recorder cannot be started
    EXPECT_EQ(errorCode(), 6);
    expectOnlyOkEnds();
}

TEST_F(AppErrorTest, NoSpeakerShowsTheAudioMessageInTwoParts) {
    startToPlay();
    host->audio().hasPlaybackDevice = false;
    host->tap(MSK_X, SK_Y);
    ASSERT_EQ(errorCode(), 6);
    auto* m = static_cast<MessageAndQuit*>(host->current());
    EXPECT_EQ(m->title, Str::str_ERROR_AUDIO_NO_ACCESS_TXT);
    EXPECT_EQ(m->text, Str::str_ERROR_APPLICATION_WILL_QUIT_TXT);
    EXPECT_TRUE(matchesRef(*host, "error"));
    expectOnlyOkEnds();
}

TEST_F(AppErrorTest, OldRecordingThatCannotBeDeleted) {
    startToOptions();
    blockWithDirectory("PlmLastRec.wav");
    tryToRecord();
    ASSERT_EQ(errorCode(), 3);
    // One text: the file error, a line break, the will-quit message.
    auto* m = static_cast<MessageAndQuit*>(host->current());
    EXPECT_EQ(m->title, Res::Null);
    EXPECT_EQ(text(m->text), text(Str::str_ERROR_FILE_IO_TXT) + "\n" + text(Str::str_ERROR_APPLICATION_WILL_QUIT_TXT));
    expectOnlyOkEnds();
}

TEST_F(AppErrorTest, OldProcessedFileThatCannotBeDeleted) {
    startToOptions();
    blockWithDirectory("PlmLastProc.wav");
    tryToRecord();
    EXPECT_EQ(errorCode(), 3);
}

TEST_F(AppErrorTest, DamagedRecordingCannotBeLoadedForPlay) {
    startToPlay();
    damageRecording();
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(errorCode(), 3);
}

TEST_F(AppErrorTest, DamagedRecordingCannotBeLoadedForSaving) {
    startToPlay();
    damageRecording();
    host->tap(LSK_X, SK_Y);
    activateRow(1, 5); // Save: the processed file holds no effect yet
    EXPECT_EQ(errorCode(), 3);
}

TEST_F(AppErrorTest, ProcessedFileGoneBeforePlayingAgain) {
    startToPlay();
    playToEnd();
    fs::remove(host->appFile("PlmLastProc.wav"));
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(errorCode(), 3);
}

TEST_F(AppErrorTest, ProcessedFileGoneBeforeSaving) {
    startToPlay();
    playToEnd();
    fs::remove(host->appFile("PlmLastProc.wav"));
    host->tap(LSK_X, SK_Y);
    activateRow(1, 5);
    EXPECT_EQ(errorCode(), 3);
    EXPECT_FALSE(has("rec_00000.wav"));
}

TEST_F(AppErrorTest, ProcessedResultThatCannotBeWritten) {
    startToPlay();
    blockWithDirectory("PlmLastProc.wav");
    host->tap(MSK_X, SK_Y);
    ASSERT_EQ(errorCode(), 2);
    auto* m = static_cast<MessageAndQuit*>(host->current());
    EXPECT_EQ(m->title, Str::str_DLG_TITLE_LOW_MEM);
    expectOnlyOkEnds();
}

namespace {
// An effect that never gets anywhere: every step reports the same small progress.
class StallingEffect : public WavProc {
public:
    void doInit() override { dst = newArr<std::int32_t>(arrLen(src)); }
    std::int32_t doProcess() override { return 1; }
    void doCleanup() override {}
};

// An effect whose working memory cannot be had: every run is refused at its first step.
class RefusingEffect : public WavProc {
public:
    void doInit() override {}
    std::int32_t doProcess() override { return 1024; }
    void doCleanup() override {}
};
} // namespace

TEST_F(AppErrorTest, AnEffectThatStallsOrIsRefusedEndsOnTheLowMemoryScreenWritingNothing) {
    for (int refusing = 0; refusing < 2; refusing++) {
        SCOPED_TRACE(refusing ? "refused" : "stalling");
        host.reset(); // one host at a time: it owns the process's file roots and clock
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        startToPlay();
        Fx* fx = G::fxs[G::getCurrFx()];
        delete fx->wavProc;
        fx->wavProc = refusing ? static_cast<WavProc*>(new RefusingEffect()) : new StallingEffect();
        host->tap(MSK_X, SK_Y);
        EXPECT_EQ(errorCode(), 2);
        EXPECT_FALSE(fs::exists(host->appFile("PlmLastProc.wav")));
        EXPECT_EQ(fx->wavProc->getLastProgress(), WavProc::PROGRESS_IDLE);
        host.reset();
    }
}

TEST_F(AppErrorTest, ApplicationFolderThatCannotBeCreated) {
    // The data folder is known (and reports free space) but has become a plain file, so
    // nothing can be made in it.
    ASSERT_FALSE(Osp::Io::FileRoots::getHomeRoot().empty());
    fs::remove_all(dir);
    std::ofstream(dir) << "a file, not a folder";
    host->start();
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(errorCode(), 4);
    expectOnlyOkEnds();
}

TEST_F(AppErrorTest, NoStorageReportsFreeSpace) {
    // A data folder that cannot exist: the phone memory reports nothing, and a desktop has no
    // memory card.
    std::ofstream(dir / "plain") << "a file";
    Osp::Io::FileRoots::setHomeRoot((dir / "plain" / "home").string());
    host->start();
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(errorCode(), 4);
}

TEST_F(AppErrorTest, AFileWhereTheApplicationFolderShouldBe) {
    // A plain file of the folder's name is no folder: the splash says so instead of going on to
    // screens that cannot keep a recording.
    std::ofstream(dir / "Parlomat") << "a file, not a folder";
    host->start();
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(errorCode(), 4);
    EXPECT_EQ(fileBytes((dir / "Parlomat").string()).size(), 20u);
}

TEST_F(AppErrorTest, FreeSpaceAtTheLimitShowsTheLowMemoryMessage) {
    // More than 1024 bytes free is enough to go on; 1024 is not.
    struct Case {
        std::int64_t free;
        bool ok;
    } cases[] = {{2000, true}, {1025, true}, {1024, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        host.reset();                 // one host at a time: it owns the process's file roots and clock
        fs::remove(dir / "settings"); // a first start each time
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        Osp::System::RuntimeInfo::SetTestInternalStorage(c.free);
        host->start();
        host->tap(MSK_X, SK_Y);
        if (c.ok) {
            EXPECT_EQ(host->current(), G::stateSplash);
        } else {
            EXPECT_EQ(errorCode(), 2);
        }
        host.reset();
        Osp::System::RuntimeInfo::ClearTestValues();
    }
}
