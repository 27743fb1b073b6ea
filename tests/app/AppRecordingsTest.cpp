// "My recordings": the saved takes listed newest first with length and date, played, deleted after
// the question, a damaged file listed and refused on play, an empty folder, and the two rows that
// hand the folder to the desktop (the hooks a host installs).

#include <sys/time.h>

#include <cstdlib>
#include <ctime>

#include "AppTestSupport.h"
#include "Osp/App/DesktopHooks.h"
#include "screens/Message.h"
#include "screens/MyRecordings.h"
#include "support/TestSound.h"

using namespace apptest;

namespace {

// 2027-01-04 09:30 UTC, and a minute.
constexpr std::time_t T0 = 1799055000;
constexpr std::time_t MINUTE = 60;

class AppRecordingsTest : public AppTest {
protected:
    void SetUp() override {
        // The dates on the screen are local time: the same in every run.
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        if (hadTz) oldTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        AppTest::SetUp();
        startToOptions();
    }
    void TearDown() override {
        Osp::App::DesktopHooks::setOpenFolder(nullptr);
        Osp::App::DesktopHooks::setCopyText(nullptr);
        AppTest::TearDown();
        if (hadTz)
            ::setenv("TZ", oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // A take of seconds of a 440 Hz tone at 8000 Hz, saved at the given time.
    std::vector<std::int16_t> writeTake(const std::string& name, double seconds, std::time_t when) {
        std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * 8000));
        for (std::size_t i = 0; i < s.size(); i++)
            s[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        writeFile(name, testsound::canonicalWav(8000, s), when);
        return s;
    }
    void writeFile(const std::string& name, const std::string& bytes, std::time_t when) {
        const std::string path = host->appFile(name);
        std::ofstream(path, std::ios::binary) << bytes;
        struct timeval t[2] = {{when, 0}, {when, 0}};
        ::utimes(path.c_str(), t);
    }
    // Four takes, one of them damaged, and files that are no takes.
    void writeFolder() {
        writeTake("rec_00000.wav", 2.0, T0);
        writeTake("rec_00001.wav", 1.0, T0 + 3 * MINUTE);
        writeTake("rec_00007.wav", 3.0, T0 + 2 * MINUTE);
        writeFile("rec_00003.wav", "RIFF\x10\0\0\0WAVE but not a header", T0 + 4 * MINUTE);
        writeTake("rec_1.wav", 1.0, T0 + 9 * MINUTE);
        writeTake("PlmLastProc.wav", 1.0, T0 + 9 * MINUTE);
        writeFile("notes.txt", "hello", T0 + 9 * MINUTE);
    }
    void openList() {
        activateRow(3, optionsRows()); // My recordings, after Language
        ASSERT_EQ(host->current(), G::stateMyRecordings);
    }
    MyRecordings* screen() { return static_cast<MyRecordings*>(G::stateMyRecordings); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const TakeList::Take& t : screen()->takes) out.push_back(t.name.ToUtf8());
        return out;
    }
    // A tap on a row (the first tap focuses, a second on the focused row activates it).
    void tapRow(std::int32_t row) { host->tap(120, screen()->rowMiddleY(row)); }

    bool hadTz = false;
    std::string oldTz;
};

} // namespace

TEST_F(AppRecordingsTest, ListsTheTakesNewestFirstWithLengthAndDate) {
    writeFolder();
    openList();
    EXPECT_EQ(names(), (std::vector<std::string>{"rec_00003.wav", "rec_00001.wav", "rec_00007.wav", "rec_00000.wav"}));
    struct Expect {
        std::int32_t lengthMs;
        bool damaged;
        std::int32_t minute;
    } expect[] = {{0, true, 34}, {1000, false, 33}, {3000, false, 32}, {2000, false, 30}};
    for (std::size_t i = 0; i < 4; i++) {
        SCOPED_TRACE(names()[i]);
        const TakeList::Take& t = screen()->takes[i];
        EXPECT_EQ(t.lengthMs, expect[i].lengthMs);
        EXPECT_EQ(t.damaged, expect[i].damaged);
        EXPECT_EQ(t.when.year, 2027);
        EXPECT_EQ(t.when.month, 1);
        EXPECT_EQ(t.when.day, 4);
        EXPECT_EQ(t.when.hour, 9);
        EXPECT_EQ(t.when.minute, expect[i].minute);
    }
    // The newest take is focused: Delete, Play, Back.
    EXPECT_EQ(screen()->focused, MyRecordings::FIRST_TAKE_ROW);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_DELETE, Str::str_SK_PLAY, Str::str_SK_BACK}));
    host->key(GameInterface::KEY_DOWN);
    EXPECT_TRUE(matchesRef(*host, "recordings"));

    // Equal times: the higher number first. A take saved meanwhile shows at the next entry.
    writeTake("rec_00002.wav", 1.0, T0 + 2 * MINUTE);
    host->tap(RSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
    openList();
    EXPECT_EQ(names(), (std::vector<std::string>{"rec_00003.wav", "rec_00001.wav", "rec_00007.wav", "rec_00002.wav",
                                                 "rec_00000.wav"}));
}

TEST_F(AppRecordingsTest, TheListScrollsWithTheFocusAndWrapsRound) {
    for (int i = 0; i < 8; i++) writeTake("rec_0000" + std::to_string(i) + ".wav", 1.0, T0 + i * MINUTE);
    openList();
    ASSERT_EQ(screen()->rowCount(), MyRecordings::FIRST_TAKE_ROW + 8);
    for (int i = 0; i < 7; i++) host->key(GameInterface::KEY_DOWN);
    EXPECT_EQ(screen()->focused, MyRecordings::FIRST_TAKE_ROW + 7); // rec_00000, the oldest
    EXPECT_EQ(screen()->top, 8 - MyRecordings::VISIBLE_TAKES);
    EXPECT_GT(screen()->rowMiddleY(screen()->focused), 0);
    EXPECT_EQ(screen()->rowMiddleY(MyRecordings::FIRST_TAKE_ROW), -1); // scrolled away
    host->key(GameInterface::KEY_DOWN);
    EXPECT_EQ(screen()->focused, MyRecordings::ROW_OPEN_FOLDER);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_BACK}));
    host->key(GameInterface::KEY_UP);
    EXPECT_EQ(screen()->focused, MyRecordings::FIRST_TAKE_ROW + 7);
}

TEST_F(AppRecordingsTest, PlayPlaysTheTakeUntilItsEndOrStop) {
    writeFolder();
    openList();
    tapRow(MyRecordings::FIRST_TAKE_ROW + 1); // rec_00001: focused
    EXPECT_TRUE(host->played().empty());
    tapRow(MyRecordings::FIRST_TAKE_ROW + 1); // and played
    EXPECT_EQ(screen()->playing, 1);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_DELETE, Str::str_SK_STOP, Str::str_SK_BACK}));
    for (int i = 0; i < 40 && screen()->playing >= 0; i++) host->advance(100);
    EXPECT_EQ(screen()->playing, -1);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_DELETE, Str::str_SK_PLAY, Str::str_SK_BACK}));
    // The whole second reached the speaker, and it is the tone, not silence.
    const std::size_t rate = host->audio().lastPlaybackFormat().sampleRate;
    ASSERT_GE(host->played().size(), rate);
    double energy = 0;
    for (std::int16_t v : host->played()) energy += double(v) * v;
    EXPECT_GT(energy / static_cast<double>(host->played().size()), 1e5);

    // Stop ends it at once; Back while playing stops it too.
    const std::size_t before = host->played().size();
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(screen()->playing, 1);
    host->advance(200);
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(screen()->playing, -1);
    host->advance(500);
    EXPECT_LT(host->played().size() - before, rate);
    host->tap(MSK_X, SK_Y);
    host->tap(RSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
}

TEST_F(AppRecordingsTest, ADamagedTakeIsListedAndRefusedOnPlay) {
    writeFolder();
    openList();
    ASSERT_TRUE(screen()->takes[0].damaged);
    host->tap(MSK_X, SK_Y); // Play on rec_00003.wav
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_MESSAGE);
    EXPECT_EQ(screen()->playing, -1);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
    EXPECT_EQ(text(screen()->msgTitle), "rec_00003.wav");
    EXPECT_EQ(text(screen()->msgText), text(Str::str_REC_DAMAGED_TXT));
    host->advance(500);
    EXPECT_TRUE(host->played().empty());
    EXPECT_TRUE(has("rec_00003.wav")); // nothing is lost
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_LIST);

    // A take damaged after the list was read is refused as well.
    writeFile("rec_00001.wav", "RIFF", T0);
    host->key(GameInterface::KEY_DOWN);
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_MESSAGE);
    EXPECT_EQ(text(screen()->msgText), text(Str::str_REC_DAMAGED_TXT));
}

TEST_F(AppRecordingsTest, DeleteAsksFirstAndNoKeepsTheFile) {
    writeFolder();
    openList();
    host->key(GameInterface::KEY_DOWN); // rec_00001.wav
    host->tap(LSK_X, SK_Y);             // Delete
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_ASK_DELETE);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_YES, Res::Null, Str::str_SK_NO}));
    EXPECT_EQ(text(screen()->msgTitle), "rec_00001.wav");
    EXPECT_EQ(text(screen()->msgText), text(Str::str_REC_DELETE_ASK));
    EXPECT_TRUE(has("rec_00001.wav"));
    host->key(GameInterface::KEY_MSK); // the middle key is no answer
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_ASK_DELETE);
    host->tap(RSK_X, SK_Y); // No
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_LIST);
    EXPECT_TRUE(has("rec_00001.wav"));
    EXPECT_EQ(screen()->takes.size(), 4u);

    host->tap(LSK_X, SK_Y);
    host->tap(LSK_X, SK_Y); // Yes
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_LIST);
    EXPECT_FALSE(has("rec_00001.wav"));
    EXPECT_EQ(names(), (std::vector<std::string>{"rec_00003.wav", "rec_00007.wav", "rec_00000.wav"}));
    EXPECT_EQ(screen()->focused, MyRecordings::FIRST_TAKE_ROW + 1); // the next older take
    EXPECT_TRUE(has("rec_1.wav") && has("PlmLastProc.wav") && has("notes.txt"));

    // Deleting the take being played stops it first; a damaged take can be deleted too.
    host->tap(MSK_X, SK_Y);
    ASSERT_EQ(screen()->playing, 1);
    host->key(GameInterface::KEY_UP);
    host->tap(LSK_X, SK_Y);
    host->tap(LSK_X, SK_Y);
    EXPECT_FALSE(has("rec_00003.wav"));
    EXPECT_EQ(screen()->playing, 0); // rec_00007.wav plays on, now the first row
    host->tap(LSK_X, SK_Y);          // Delete it while it plays
    host->tap(LSK_X, SK_Y);
    EXPECT_EQ(screen()->playing, -1);
    EXPECT_EQ(AudioDev::state, AudioDev::STATE_READY);
    EXPECT_EQ(names(), (std::vector<std::string>{"rec_00000.wav"}));
}

TEST_F(AppRecordingsTest, AnEmptyFolderSaysSoAndStillOffersTheFolder) {
    openList();
    EXPECT_TRUE(screen()->takes.empty());
    EXPECT_EQ(screen()->focused, MyRecordings::ROW_OPEN_FOLDER);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_BACK}));
    EXPECT_TRUE(matchesRef(*host, "recordings-empty"));
    // Keys and taps below the last row do nothing wrong.
    host->key(GameInterface::KEY_DOWN);
    host->key(GameInterface::KEY_DOWN);
    EXPECT_EQ(screen()->focused, MyRecordings::ROW_OPEN_FOLDER);
    host->tap(120, MyRecordings::TAKES_Y + 50);
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_LIST);
    host->tap(LSK_X, SK_Y);
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_LIST);
}

TEST_F(AppRecordingsTest, TheFolderGoesToTheFileManagerAndItsPathToTheClipboard) {
    writeFolder();
    std::string native = std::filesystem::path(host->appFile("notes.txt")).parent_path().string();
    std::vector<std::string> opened, copied;
    bool works = true;
    Osp::App::DesktopHooks::setOpenFolder([&](const std::string& p, std::string& why) {
        opened.push_back(p);
        why = "no file manager";
        return works;
    });
    Osp::App::DesktopHooks::setCopyText([&](const std::string& t, std::string& why) {
        copied.push_back(t);
        why = "no clipboard";
        return works;
    });
    openList();
    tapRow(MyRecordings::ROW_OPEN_FOLDER);
    tapRow(MyRecordings::ROW_OPEN_FOLDER);
    EXPECT_EQ(opened, std::vector<std::string>{native});
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_LIST); // the file manager shows it: nothing to say
    host->key(GameInterface::KEY_DOWN);
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(copied, std::vector<std::string>{native});
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_MESSAGE);
    // The message names the folder as its user knows it (broken into rows, the home as "~").
    Osp::Base::String* shown = Message::pathText(native, G::fntSmall);
    EXPECT_EQ(text(screen()->msgText), text(Str::str_REC_PATH_COPIED) + "\n" + shown->ToUtf8());
    delete shown;
    host->tap(MSK_X, SK_Y);

    // Where the desktop cannot, the window says so and shows the path instead.
    works = false;
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(text(screen()->msgText).rfind(text(Str::str_REC_NOT_COPIED) + "\n", 0), 0u);
    host->tap(MSK_X, SK_Y);
    host->key(GameInterface::KEY_UP);
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_MESSAGE);
    EXPECT_EQ(text(screen()->msgText).rfind(text(Str::str_REC_NOT_OPENED) + "\n", 0), 0u);
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(screen()->mode, MyRecordings::MODE_LIST);
    EXPECT_EQ(screen()->takes.size(), 4u);
}

TEST_F(AppRecordingsTest, InGerman) {
    writeFolder();
    activateRow(2, optionsRows()); // Language
    activateRow(1, 5);             // Deutsch
    ASSERT_EQ(Res::getCurrLangIndex(), 1);
    openList();
    host->key(GameInterface::KEY_DOWN);
    EXPECT_TRUE(matchesRef(*host, "recordings-de"));
    host->tap(LSK_X, SK_Y);
    EXPECT_TRUE(matchesRef(*host, "recordings-delete-de"));
}
