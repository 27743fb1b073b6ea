// The Live screen on the test host's fake live session: the effect choice, the level meter, the
// hear-myself switch, the status lines, and what happens without a live session.

#include "AppTestSupport.h"
#include "core/LiveSession.h"
#include "screens/Live.h"
#include "testhost/FakeLiveSession.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"

using namespace apptest;

namespace {

constexpr int LEFT_ARROW_X = 17, RIGHT_ARROW_X = 222, ARROW_Y = 12;
// The line of the hear-myself switch.
constexpr int SWITCH_X = 60, SWITCH_Y = Live::PANEL_Y + 6 + 16 + 8;

class AppLiveTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        startToOptions();
    }
    void openLive() {
        activateRow(optionsRows() - 1, optionsRows()); // Live, the last row
    }
    Osp::Testhost::FakeLiveSession& live() { return host->live(); }
    LiveVoice* voice() { return static_cast<Live*>(G::stateLive)->voice; }
    // A second of a 200 Hz tone at amplitude a through the voice.
    void speak(float a) {
        std::vector<float> in(48000);
        for (std::size_t i = 0; i < in.size(); i++) in[i] = a * std::sin(2 * M_PI * 200.0 * i / 48000.0);
        live().feed(in);
    }
};

} // namespace

TEST_F(AppLiveTest, RunsTheSelectedEffectUntilBack) {
    live().linkedApps = 2;
    openLive();
    ASSERT_EQ(host->current(), G::stateLive);
    ASSERT_TRUE(live().running());
    EXPECT_EQ(live().settings().quantum, 256);
    EXPECT_FALSE(live().settings().monitor);
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_LIVE_HEAR_MYSELF, Str::str_SK_BACK}));
    speak(0.5f); // about -6 dBFS on the meter
    host->advance(Live::UPDATE_MS);
    EXPECT_TRUE(matchesRef(*host, "live"));

    host->tap(RIGHT_ARROW_X, ARROW_Y);
    EXPECT_EQ(G::getCurrFx(), 1);
    EXPECT_EQ(voice()->effect(), FxTable::ROBOT);
    host->key(GameInterface::KEY_RIGHT); // Backwards cannot be live: shown dimmed, the voice plain
    EXPECT_EQ(G::getCurrFx(), 2);
    EXPECT_EQ(voice()->effect(), FxTable::NO_EFFECT);
    EXPECT_TRUE(matchesRef(*host, "live-unavailable"));
    host->drag(170, 100, 70, 100); // High pitch
    EXPECT_EQ(voice()->effect(), FxTable::HIGH_PITCH);
    EXPECT_TRUE(live().running());

    host->tap(RSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_FALSE(live().running());
    EXPECT_EQ(live().starts(), 1);
}

TEST_F(AppLiveTest, HearMyselfByTheSoftKeyOrTheLineAndOffAtEveryEntry) {
    openLive();
    host->tap(MSK_X, SK_Y);
    EXPECT_TRUE(live().monitor());
    host->tap(SWITCH_X, SWITCH_Y);
    EXPECT_FALSE(live().monitor());
    host->tap(MSK_X, SK_Y);
    EXPECT_TRUE(live().monitor());
    host->tap(RSK_X, SK_Y);
    openLive();
    EXPECT_FALSE(live().monitor());
    EXPECT_FALSE(static_cast<Live*>(G::stateLive)->monitor);
    // A playback stream that cannot be made leaves the switch off.
    live().monitorFails = true;
    host->tap(MSK_X, SK_Y);
    EXPECT_FALSE(live().monitor());
    EXPECT_FALSE(static_cast<Live*>(G::stateLive)->monitor);
}

TEST_F(AppLiveTest, WithoutALiveSessionTheScreenSaysSoAndLeadsBack) {
    struct Case {
        const char* what;
        bool installed;
    };
    for (const Case& c : {Case{"no PipeWire backend", false}, Case{"no PipeWire server", true}}) {
        SCOPED_TRACE(c.what);
        if (!c.installed) Osp::Core::LiveSession::install(nullptr);
        live().startError = "no PipeWire server";
        openLive();
        ASSERT_EQ(host->current(), G::stateLive);
        EXPECT_FALSE(live().running());
        EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
        EXPECT_TRUE(matchesRef(*host, "live-none"));
        host->tap(MSK_X, SK_Y);
        EXPECT_EQ(host->current(), G::stateOptions);
        Osp::Core::LiveSession::install(&live());
    }
}

TEST_F(AppLiveTest, KeepsRunningInTheBackgroundAndStopsWhenTheApplicationEnds) {
    openLive();
    host->pause();
    EXPECT_TRUE(live().running());
    host->resume();
    EXPECT_EQ(host->current(), G::stateLive);
    EXPECT_TRUE(live().running());
    host->quit();
    EXPECT_FALSE(live().running());
}
