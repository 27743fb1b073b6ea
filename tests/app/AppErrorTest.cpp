// The error screens: what leads to each code, what the screen shows, that OK ends the
// application only where nothing usable is left, and otherwise leads back with the recording
// kept.

#include <functional>

#include "AppTestSupport.h"
#include "Osp/System/RuntimeInfo.h"
#include "fmk/GnoArray.h"
#include "screens/Fx.h"
#include "screens/Message.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"
#include "voice/WavProc.h"

#include "Osp/Io/FileRoots.h"

using namespace apptest;

namespace fs = std::filesystem;

namespace {

// A folder as the messages show it: broken after a "/" where a row would be too wide.
std::string shown(const std::string& folder) {
    std::unique_ptr<Osp::Base::String> s(Message::pathText(folder, G::fntSmall));
    return s->ToUtf8();
}

class AppErrorTest : public AppTest {
public:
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
    // The error screen stays until OK; nothing else answers it.
    void expectOnlyOkAnswers() {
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
    }
    // OK on the error screen ends the application; nothing else does.
    void expectOnlyOkEnds() {
        expectOnlyOkAnswers();
        host->tap(MSK_X, SK_Y);
        EXPECT_FALSE(host->running());
    }
    // An error the application survives: OK leads to next, the application goes on.
    void expectOkLeadsTo(State* next) {
        expectOnlyOkAnswers();
        EXPECT_EQ(text(static_cast<MessageAndQuit*>(host->current())->text)
                      .find(text(Str::str_ERROR_APPLICATION_WILL_QUIT_TXT)),
                  std::string::npos);
        host->tap(MSK_X, SK_Y);
        ASSERT_TRUE(host->running());
        EXPECT_EQ(host->current(), next);
    }
};

} // namespace

TEST_F(AppErrorTest, NoSoundDeviceAtRecordSaysSoAndReturnsToOptions) {
    const struct {
        const char* what;
        bool noDevice;
    } cases[] = {{"no microphone", true}, {"a microphone that does not start", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset(); // one host at a time: it owns the process's file roots and clock
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        startToOptions();
        host->audio().hasCaptureDevice = !c.noDevice;
        host->audio().startFails = !c.noDevice;
        tryToRecord();
        ASSERT_EQ(errorCode(), MessageAndQuit::NO_AUDIO_DEVICE);
        EXPECT_FALSE(has("PlmLastRec.wav"));
        expectOkLeadsTo(G::stateOptions);
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    }
}

TEST_F(AppErrorTest, NoSpeakerSaysSoAndKeepsTheRecording) {
    startToPlay();
    std::vector<char> take = appBytes("PlmLastRec.wav");
    host->audio().hasPlaybackDevice = false;
    ::testing::internal::CaptureStderr();
    host->tap(MSK_X, SK_Y);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(errorCode(), MessageAndQuit::NO_AUDIO_DEVICE);
    auto* m = static_cast<MessageAndQuit*>(host->current());
    EXPECT_EQ(m->title, Res::Null);
    EXPECT_EQ(text(m->text), text(Str::str_ERROR_AUDIO_NO_ACCESS_TXT));
    EXPECT_EQ(err, "parlomat: " + text(Str::str_ERROR_AUDIO_NO_ACCESS_TXT) + "\n");
    EXPECT_TRUE(matchesRef(*host, "error"));
    expectOkLeadsTo(G::statePlay);
    EXPECT_EQ(appBytes("PlmLastRec.wav"), take);
    // With a speaker again the same take plays.
    host->audio().hasPlaybackDevice = true;
    playToEnd();
}

TEST_F(AppErrorTest, FileErrorsSayWhyAndReturnToOptions) {
    const struct {
        const char* what;
        bool toPlay; // else to the options screen
        std::function<void(AppErrorTest&)> fault;
        std::function<void(AppErrorTest&)> act;
    } cases[] = {
        {"an old processed file that cannot be deleted", false,
         [](AppErrorTest& t) { t.blockWithDirectory("PlmLastProc.wav"); }, [](AppErrorTest& t) { t.tryToRecord(); }},
        {"a damaged recording to play", true, [](AppErrorTest& t) { t.damageRecording(); },
         [](AppErrorTest& t) { t.host->tap(MSK_X, SK_Y); }},
        {"a damaged recording to save", true, [](AppErrorTest& t) { t.damageRecording(); },
         [](AppErrorTest& t) {
             t.host->tap(LSK_X, SK_Y);
             t.activateRow(1, OPTIONS_ROWS_SAVE); // Save: the processed file holds no effect yet
         }},
        {"the processed file gone before playing again", true,
         [](AppErrorTest& t) {
             t.playToEnd();
             fs::remove(t.host->appFile("PlmLastProc.wav"));
         },
         [](AppErrorTest& t) { t.host->tap(MSK_X, SK_Y); }},
        {"the processed file gone before saving", true,
         [](AppErrorTest& t) {
             t.playToEnd();
             fs::remove(t.host->appFile("PlmLastProc.wav"));
         },
         [](AppErrorTest& t) {
             t.host->tap(LSK_X, SK_Y);
             t.activateRow(1, OPTIONS_ROWS_SAVE);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        if (c.toPlay) {
            startToPlay();
        } else {
            startToOptions();
        }
        c.fault(*this);
        c.act(*this);
        ASSERT_EQ(errorCode(), MessageAndQuit::FILE_ERROR);
        // One text: the file error, nothing about an end.
        auto* m = static_cast<MessageAndQuit*>(host->current());
        EXPECT_EQ(m->title, Res::Null);
        EXPECT_EQ(text(m->text), text(Str::str_ERROR_FILE_IO_TXT));
        EXPECT_FALSE(has("rec_00000.wav"));
        expectOkLeadsTo(G::stateOptions);
    }
}

// A recording file that cannot be made is no fault of the sound device: the message names the
// file and the cause, and no empty take is left for the options to offer to save.
TEST_F(AppErrorTest, ARecordingFileThatCannotBeMadeSaysWhy) {
    enum class Fault { FolderInTheWay, ReadOnly, DiskFull };
    const struct {
        const char* what;
        Fault fault;
        std::int32_t* cause;
    } cases[] = {
        {"a folder at the recording's name", Fault::FolderInTheWay, &Str::str_CAUSE_FOLDER_IN_THE_WAY},
        {"a read-only folder", Fault::ReadOnly, &Str::str_CAUSE_NOT_WRITABLE},
        {"a full disk", Fault::DiskFull, &Str::str_CAUSE_DISK_FULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        startToOptions();
        std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
        std::unique_ptr<testsupport::FullDisk> full;
        switch (c.fault) {
        case Fault::FolderInTheWay: blockWithDirectory("PlmLastRec.wav"); break;
        case Fault::ReadOnly:
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>((dir / "Parlomat").string());
            if (!readOnly->active) continue; // nothing stops this user here
            break;
        case Fault::DiskFull: full = std::make_unique<testsupport::FullDisk>(10); break;
        }
        ::testing::internal::CaptureStderr();
        tryToRecord();
        std::string err = ::testing::internal::GetCapturedStderr();
        full.reset();
        readOnly.reset();
        ASSERT_EQ(errorCode(), MessageAndQuit::REC_FILE_FAILED);
        auto* m = static_cast<MessageAndQuit*>(host->current());
        const std::string file = host->appFile("PlmLastRec.wav");
        EXPECT_EQ(text(m->text), text(Str::str_ERROR_REC_FILE_TXT) + "\n" + shown(file) + ".\n" + text(*c.cause));
        // (Standard error, captured in a file, is cut by the full disk too.)
        if (c.fault != Fault::DiskFull) {
            EXPECT_NE(err.find("parlomat: The recording file cannot be made: " + file + ". " + text(*c.cause) + "\n"),
                      std::string::npos)
                << err;
            EXPECT_EQ(err.find("sound device"), std::string::npos) << err;
        }
        if (c.fault != Fault::FolderInTheWay) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        }
        expectOkLeadsTo(G::stateOptions);
        EXPECT_EQ(optionsRows(),
                  c.fault == Fault::FolderInTheWay ? OPTIONS_ROWS_SAVE : OPTIONS_ROWS); // no take to save
    }
}

// An effect that cannot be written says why: a full disk as "Disk full", anything else (a folder
// or a link at the processed file's name, a read-only folder) with the file and that cause,
// never as a full disk. The take stays and is saved once the cause is gone.
TEST_F(AppErrorTest, AnEffectThatCannotBeWrittenNamesTheFileAndTheCause) {
    enum class Fault { FolderInTheWay, LinkInTheWay, ReadOnly };
    const struct {
        const char* what;
        Fault fault;
        std::int32_t* cause;
    } cases[] = {
        {"a folder at the processed file's name", Fault::FolderInTheWay, &Str::str_CAUSE_FOLDER_IN_THE_WAY},
        {"a link at the processed file's name", Fault::LinkInTheWay, &Str::str_CAUSE_NOT_A_FILE},
        {"a read-only folder", Fault::ReadOnly, &Str::str_CAUSE_NOT_WRITABLE},
    };
    const fs::path victim = dir.string() + "-victim.wav";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        startToPlay();
        std::vector<char> take = appBytes("PlmLastRec.wav");
        std::ofstream(victim) << "a file of the user's";
        const std::string file = host->appFile("PlmLastProc.wav");
        std::unique_ptr<testsupport::ReadOnlyFolder> readOnly;
        switch (c.fault) {
        case Fault::FolderInTheWay: blockWithDirectory("PlmLastProc.wav"); break;
        case Fault::LinkInTheWay: fs::create_symlink(victim, file); break;
        case Fault::ReadOnly:
            readOnly = std::make_unique<testsupport::ReadOnlyFolder>((dir / "Parlomat").string());
            if (!readOnly->active) continue; // nothing stops this user here
            break;
        }
        ::testing::internal::CaptureStderr();
        host->tap(MSK_X, SK_Y); // Play: the effect is made first
        std::string err = ::testing::internal::GetCapturedStderr();
        readOnly.reset();
        ASSERT_EQ(errorCode(), MessageAndQuit::FILE_WRITE_FAILED);
        auto* m = static_cast<MessageAndQuit*>(host->current());
        EXPECT_EQ(m->title, Res::Null);
        EXPECT_EQ(text(m->text), text(Str::str_ERROR_FILE_WRITE_TXT) + "\n" + shown(file) + ".\n" + text(*c.cause));
        EXPECT_NE(err.find("parlomat: The file cannot be written: " + file + ". " + text(*c.cause) + " ("),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("Disk full"), std::string::npos) << err;
        std::vector<char> v = fileBytes(victim.string());
        EXPECT_EQ(std::string(v.begin(), v.end()), "a file of the user's");
        expectOkLeadsTo(G::stateOptions);
        EXPECT_EQ(appBytes("PlmLastRec.wav"), take);
        // The cause gone: the same take is saved.
        std::error_code ec;
        fs::remove_all(file, ec);          // a link goes, not what it leads to
        activateRow(1, OPTIONS_ROWS_SAVE); // Save
        host->advance(3000);
        EXPECT_EQ(host->current(), G::stateSave);
        EXPECT_TRUE(has("rec_00000.wav"));
    }
    fs::remove(victim);
}

// A save that cannot be written says the file and why; a full disk only is "Disk full".
TEST_F(AppErrorTest, ASaveThatCannotBeWrittenNamesTheFileAndTheCause) {
    startToPlay();
    EXPECT_TRUE(playToEnd());
    std::unique_ptr<testsupport::ReadOnlyFolder> readOnly =
        std::make_unique<testsupport::ReadOnlyFolder>((dir / "Parlomat").string());
    if (!readOnly->active) GTEST_SKIP() << "no folder can be made unwritable here (root, and no immutable attribute)";
    ::testing::internal::CaptureStderr();
    host->tap(LSK_X, SK_Y);            // Options
    activateRow(1, OPTIONS_ROWS_SAVE); // Save
    std::string err = ::testing::internal::GetCapturedStderr();
    readOnly.reset();
    ASSERT_EQ(errorCode(), MessageAndQuit::FILE_WRITE_FAILED);
    const std::string file = host->appFile("rec_00000.wav");
    auto* m = static_cast<MessageAndQuit*>(host->current());
    EXPECT_EQ(text(m->text),
              text(Str::str_ERROR_FILE_WRITE_TXT) + "\n" + shown(file) + ".\n" + text(Str::str_CAUSE_NOT_WRITABLE));
    EXPECT_NE(err.find("parlomat: The file cannot be written: " + file + ". " + text(Str::str_CAUSE_NOT_WRITABLE)),
              std::string::npos)
        << err;
    EXPECT_FALSE(has("rec_00000.wav"));
    expectOkLeadsTo(G::stateOptions);
    activateRow(1, OPTIONS_ROWS_SAVE); // writable again: saved
    EXPECT_EQ(host->current(), G::stateSave);
    EXPECT_TRUE(has("rec_00000.wav"));
}

TEST_F(AppErrorTest, AResultThatCannotBeWrittenNamesTheFolderAndTheTakeCanBeSavedLater) {
    startToPlay();
    std::vector<char> take = appBytes("PlmLastRec.wav");
    ::testing::internal::CaptureStderr();
    {
        testsupport::FullDisk full; // no room for the effect's file
        ASSERT_TRUE(full.active);
        host->tap(MSK_X, SK_Y);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(errorCode(), MessageAndQuit::FOLDER_FULL);
    auto* m = static_cast<MessageAndQuit*>(host->current());
    EXPECT_EQ(m->title, Str::str_DLG_TITLE_DISK_FULL);
    std::string folder = fs::path(host->appFile("x")).parent_path().string();
    EXPECT_EQ(text(m->text), text(Str::str_ERROR_FOLDER_FULL_TXT) + "\n" + shown(folder) + ".\n" +
                                 text(Str::str_FREE_SPACE_AND_RETRY_TXT));
    EXPECT_NE(err.find("parlomat: Disk full: Nothing more can be written to the folder " + folder), std::string::npos)
        << err;
    expectOkLeadsTo(G::stateOptions);
    {
        // Shown again over the options, with the data folder as the home folder: "~/Parlomat".
        std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
        setenv("HOME", dir.c_str(), 1);
        MessageAndQuit::show(MessageAndQuit::FOLDER_FULL);
        setenv("HOME", home.c_str(), 1);
        host->settle();
        EXPECT_EQ(text(static_cast<MessageAndQuit*>(host->current())->text),
                  text(Str::str_ERROR_FOLDER_FULL_TXT) + "\n~/Parlomat.\n" + text(Str::str_FREE_SPACE_AND_RETRY_TXT));
        EXPECT_TRUE(matchesRef(*host, "error-folder-full"));
    }
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(appBytes("PlmLastRec.wav"), take);
    // Space again: the same take is saved.
    fs::remove_all(host->appFile("PlmLastProc.wav"));
    activateRow(1, OPTIONS_ROWS_SAVE); // Save
    EXPECT_EQ(host->current(), G::stateSave);
    EXPECT_TRUE(has("rec_00000.wav"));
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

TEST_F(AppErrorTest, AnEffectThatStallsOrIsRefusedShowsTheLowMemoryMessageWritingNothing) {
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
        EXPECT_EQ(errorCode(), MessageAndQuit::LOW_MEMORY);
        EXPECT_FALSE(fs::exists(host->appFile("PlmLastProc.wav")));
        EXPECT_EQ(fx->wavProc->getLastProgress(), WavProc::PROGRESS_IDLE);
        expectOkLeadsTo(G::stateOptions);
        EXPECT_TRUE(has("PlmLastRec.wav")); // the take stays
        host.reset();
    }
}

TEST_F(AppErrorTest, AFolderThatCannotBeCreatedIsNamedAndEndsTheApplication) {
    const struct {
        const char* what;
        std::function<void(AppErrorTest&)> fault;
    } cases[] = {
        // The data folder has become a plain file: nothing can be made in it.
        {"the data folder is a file",
         [](AppErrorTest& t) {
             fs::remove_all(t.dir);
             std::ofstream(t.dir) << "a file, not a folder";
         }},
        // The data folder cannot exist at all (below a plain file): no storage reports space.
        {"no storage",
         [](AppErrorTest& t) {
             std::ofstream(t.dir / "plain") << "a file";
             Osp::Io::FileRoots::setHomeRoot((t.dir / "plain" / "home").string());
         }},
        // A plain file of the application folder's name is no folder.
        {"a file where the folder should be", [](AppErrorTest& t) { std::ofstream(t.dir / "Parlomat") << "a file"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        fs::remove_all(dir);
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        c.fault(*this);
        std::string folder = (fs::path(Osp::Io::FileRoots::wantedHomeRoot()) / "Parlomat").string();
        ::testing::internal::CaptureStderr();
        host->start(); // a first start: the error comes before the language question
        std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(errorCode(), MessageAndQuit::FOLDER_NOT_CREATED);
        auto* m = static_cast<MessageAndQuit*>(host->current());
        // The folder, why it cannot be made, and the end.
        EXPECT_EQ(text(m->text), text(Str::str_ERROR_FOLDER_NOT_CREATED_TXT) + "\n" + shown(folder) + ".\n" +
                                     text(Str::str_CAUSE_NOT_A_FOLDER) + "\n" +
                                     text(Str::str_ERROR_APPLICATION_WILL_QUIT_TXT));
        EXPECT_NE(err.find("parlomat: Cannot create the folder " + folder + ". " + text(Str::str_CAUSE_NOT_A_FOLDER) +
                           " The application will end.\n"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(MessageAndQuit::fatalShown);
        EXPECT_FALSE(fs::exists(dir / "settings")); // no language was asked for or saved
        expectOnlyOkEnds();
    }
    EXPECT_EQ(fileBytes((dir / "Parlomat").string()).size(), 6u); // the file in the way is left alone
}

TEST_F(AppErrorTest, FreeSpaceAtTheLimitSaysTheFolderIsFullAndGoesOn) {
    // More than 1024 bytes free is enough to go on; 1024 is not, but the options still follow.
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
            EXPECT_EQ(errorCode(), MessageAndQuit::FOLDER_FULL);
            expectOkLeadsTo(G::stateOptions);
        }
        host.reset();
        Osp::System::RuntimeInfo::ClearTestValues();
    }
}

TEST_F(AppErrorTest, ADiskThatFillsWhileRecordingKeepsTheTakeUpToThereAndSaysSo) {
    startToOptions();
    host->setMicrophone(speech16k(6));
    activateRow(0, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y); // Record
    ASSERT_EQ(host->current(), G::stateRecording);
    std::string err;
    {
        // Room for two of the recorder's 0.75 s buffers and part of a third.
        testsupport::FullDisk full(44 + 48000 + 5000);
        ASSERT_TRUE(full.active);
        ::testing::internal::CaptureStderr();
        host->advance(3000);
        err = ::testing::internal::GetCapturedStderr();
        // The recording ended where the disk filled, without waiting for Stop or the 20 s.
        ASSERT_EQ(errorCode(), MessageAndQuit::RECORDING_CUT);
        auto* m = static_cast<MessageAndQuit*>(host->current());
        std::string folder = fs::path(host->appFile("x")).parent_path().string();
        EXPECT_EQ(text(m->text), text(Str::str_ERROR_FOLDER_FULL_TXT) + "\n" + shown(folder) + ".\n" +
                                     text(Str::str_REC_KEPT_UP_TO_FULL_TXT));
        EXPECT_NE(err.find("parlomat: Disk full: Nothing more can be written to the folder " + folder),
                  std::string::npos)
            << err;
        // OK: the kept part is made ready and can be played.
        host->tap(MSK_X, SK_Y);
        host->advance(1000);
        ASSERT_EQ(host->current(), G::statePlay);
    }
    std::vector<char> take = appBytes("PlmLastRec.wav");
    ASSERT_GE(take.size(), 44u);
    EXPECT_EQ(take.size(), 44u + 24000u); // 1.5 s at 8 kHz
    EXPECT_TRUE(playToEnd());
    // With room again the take is saved.
    host->tap(LSK_X, SK_Y);
    activateRow(1, OPTIONS_ROWS_SAVE);
    EXPECT_EQ(host->current(), G::stateSave);
    EXPECT_TRUE(has("rec_00000.wav"));
}

TEST_F(AppErrorTest, ADiskFullFromTheStartOfARecordingSaysNothingWasWritten) {
    startToOptions();
    host->setMicrophone(speech16k(3));
    activateRow(0, OPTIONS_ROWS);
    host->tap(MSK_X, SK_Y);
    {
        testsupport::FullDisk full(44 + 100);
        ASSERT_TRUE(full.active);
        host->advance(1500);
        ASSERT_EQ(errorCode(), MessageAndQuit::RECORDING_LOST);
    }
    EXPECT_FALSE(has("PlmLastRec.wav"));
    expectOkLeadsTo(G::stateOptions);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
    // Room again: a new recording works.
    record(2.0);
    EXPECT_EQ(host->current(), G::statePlay);
}

TEST_F(AppErrorTest, WithoutAnySoundDeviceTheStartSaysSoOnceAndTheRestWorks) {
    host->audio().hasCaptureDevice = false;
    host->audio().hasPlaybackDevice = false;
    host->start();
    host->tap(MSK_X, SK_Y); // English
    host->advance(3000);
    ASSERT_EQ(errorCode(), MessageAndQuit::NO_SOUND_SYSTEM);
    EXPECT_TRUE(matchesRef(*host, "no-sound-device"));
    expectOkLeadsTo(G::stateOptions);
    // Import, effects and saving need no device.
    std::vector<std::int16_t> take = speech16k(1.5);
    ASSERT_TRUE(host->game()->importRecording(take.data(), static_cast<std::int32_t>(take.size()), 16000));
    host->advance(1000);
    ASSERT_EQ(host->current(), G::statePlay);
    host->key(GameInterface::KEY_RIGHT); // Robot
    host->tap(LSK_X, SK_Y);
    activateRow(1, OPTIONS_ROWS_SAVE); // Save: processed first
    EXPECT_EQ(host->current(), G::stateSave);
    EXPECT_TRUE(has("rec_00000.wav"));
    // Record says why it cannot, and the options follow again.
    host->tap(MSK_X, SK_Y);
    activateRow(0, OPTIONS_ROWS_SAVE); // the take is saved: no question
    EXPECT_EQ(errorCode(), MessageAndQuit::NO_AUDIO_DEVICE);
    expectOkLeadsTo(G::stateOptions);
}

TEST_F(AppErrorTest, ANumberedFileAtTheLastNumberDoesNotStopSaving) {
    startToPlay();
    fs::create_directories(fs::path(host->appFile("x")).parent_path());
    std::ofstream(host->appFile("rec_99999.wav")) << "the user's recording";
    for (const char* expected : {"rec_00000.wav", "rec_00001.wav"}) {
        host->tap(LSK_X, SK_Y);
        activateRow(1, OPTIONS_ROWS_SAVE); // Save
        host->advance(3000);               // the effect computed first
        ASSERT_EQ(host->current(), G::stateSave) << expected;
        EXPECT_TRUE(has(expected));
        host->tap(MSK_X, SK_Y);
        host->tap(RSK_X, SK_Y);              // Back to the play screen
        host->key(GameInterface::KEY_RIGHT); // another effect: another file
    }
    EXPECT_EQ(fileBytes(host->appFile("rec_99999.wav")).size(), 20u);
}
