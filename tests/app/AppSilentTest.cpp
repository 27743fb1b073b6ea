// The question whether to play sound while the phone is silent: raised on the first options
// entry and on coming back to the foreground, answered by a tap on Yes or No.

#include "AppTestSupport.h"

using Osp::System::SettingInfo;
using namespace apptest;

namespace {

class AppSilentTest : public AppTest {
protected:
    bool questionUp() const { return SilentQuestion::isUp(); }
    void expectQuestionUp() {
        EXPECT_TRUE(questionUp());
        EXPECT_TRUE(Tf::isPaused());
    }
    // The question is gone and the options list is back as it was.
    void expectOptionsBack() {
        EXPECT_FALSE(questionUp());
        EXPECT_FALSE(Tf::isPaused());
        EXPECT_EQ(host->current(), G::stateOptions);
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT}));
        EXPECT_TRUE(matchesRef(*host, "options"));
    }
    void pauseAndResume() {
        host->pause();
        host->resume();
    }
};

} // namespace

TEST_F(AppSilentTest, TheQuestionIsDrawnOverTheFirstOptionsButNeverIntoTheBackBuffer) {
    SettingInfo::SetSilentMode(true);
    startToOptions();
    expectQuestionUp();
    EXPECT_TRUE(matchesRef(*host, "silent"));
    EXPECT_TRUE(matchesRef(backBufferPicture(), "options"));

    // Nothing but Yes and No answers: not the middle third, not a menu row, not the arrows.
    host->tap(MSK_X, SK_Y);
    tapRow(0, OPTIONS_ROWS);
    tapRow(0, OPTIONS_ROWS);
    host->key(GameInterface::KEY_DOWN);
    host->key(GameInterface::KEY_LEFT);
    expectQuestionUp();
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_TRUE(matchesRef(*host, "silent"));
}

TEST_F(AppSilentTest, YesPlaysSoundAndNoKeepsItMuted) {
    // A tap on the soft key, or its key: F1 or Enter for Yes, F2 or Escape for No.
    const struct {
        int x;   // a tap there, or
        int key; // this key when x is 0
        bool muted;
    } answers[] = {{LSK_X, 0, false},
                   {RSK_X, 0, true},
                   {0, GameInterface::KEY_LSK, false},
                   {0, GameInterface::KEY_MSK, false},
                   {0, GameInterface::KEY_RSK, true}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.x != 0 ? a.x : a.key);
        host.reset();
        std::filesystem::remove_all(dir);
        SilentQuestion::asked = false;
        host = std::make_unique<Osp::Testhost::AppTestHost>(dir.string());
        AudioDev::isSilent = !a.muted;
        SettingInfo::SetSilentMode(true);
        startToOptions();
        expectQuestionUp();
        if (a.x != 0)
            host->tap(a.x, SK_Y);
        else
            host->key(a.key);
        EXPECT_EQ(AudioDev::isSilent, a.muted);
        expectOptionsBack();
    }
}

TEST_F(AppSilentTest, ResumeAsksOncePerForegroundPeriodOnlyAfterTheOptionsWereShown) {
    host->start();
    SettingInfo::SetSilentMode(true);
    pauseAndResume(); // the first-language list: not asked
    EXPECT_FALSE(questionUp());
    EXPECT_FALSE(Tf::isPaused());

    SettingInfo::SetSilentMode(false);
    host->tap(MSK_X, SK_Y);
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateOptions);
    EXPECT_FALSE(questionUp());

    SettingInfo::SetSilentMode(true);
    pauseAndResume();
    expectQuestionUp();
    EXPECT_TRUE(matchesRef(*host, "silent"));
    host->tap(RSK_X, SK_Y); // No
    EXPECT_TRUE(AudioDev::isSilent);
    expectOptionsBack();

    pauseAndResume(); // still silent: not asked again
    expectOptionsBack();

    SettingInfo::SetSilentMode(false);
    pauseAndResume(); // no longer silent: sound again
    EXPECT_FALSE(AudioDev::isSilent);
    expectOptionsBack();

    SettingInfo::SetSilentMode(true);
    pauseAndResume(); // silent once more: asked again
    expectQuestionUp();
}

TEST_F(AppSilentTest, TheQuestionStaysUpOverAPauseAndGoesWhenSilentModeIsOff) {
    SettingInfo::SetSilentMode(true);
    startToOptions();
    pauseAndResume();
    expectQuestionUp();
    EXPECT_TRUE(matchesRef(*host, "silent"));

    host->pause();
    SettingInfo::SetSilentMode(false);
    host->resume();
    EXPECT_FALSE(AudioDev::isSilent);
    expectOptionsBack();
    // The options list works again.
    activateRow(1, OPTIONS_ROWS);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_NEXT, Str::str_SK_BACK})); // the help
}

TEST_F(AppSilentTest, AQuestionOnResumeOverThePlayScreenLeavesItAsItWas) {
    startToPlay();
    std::vector<std::uint32_t> before = host->picture();
    SettingInfo::SetSilentMode(true);
    pauseAndResume();
    expectQuestionUp();
    EXPECT_NE(host->picture(), before);
    host->tap(LSK_X, SK_Y); // Yes
    EXPECT_FALSE(AudioDev::isSilent);
    EXPECT_FALSE(Tf::isPaused());
    EXPECT_EQ(host->current(), G::statePlay);
    EXPECT_EQ(host->picture(), before);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_OPTIONS, Str::str_SK_PLAY, Str::str_SK_QUIT}));
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::statePlaying);
}
