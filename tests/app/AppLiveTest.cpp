// The Live screen on the test host's fake live session: the effect choice, the level meter, the
// hear-myself switch, the status lines, and what happens without a live session.

#include <functional>

#include "fonts/BitMapFont.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "screens/SkBar.h"

#include "AppTestSupport.h"
#include "core/LiveSession.h"
#include "screens/Live.h"
#include "screens/Scroller.h"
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
    EXPECT_EQ(labels(), (Labels{Str::str_SK_RECORDINGS, Str::str_LIVE_SK_HEAR_OFF, Str::str_SK_BACK}));
    speak(0.5f); // about -6 dBFS on the meter
    host->advance(Live::UPDATE_MS);
    EXPECT_TRUE(matchesRef(*host, "live"));

    host->tap(RIGHT_ARROW_X, ARROW_Y);
    EXPECT_EQ(G::getCurrFx(), FxTable::ROBOT);
    EXPECT_EQ(voice()->effect(), FxTable::ROBOT);
    host->key(GameInterface::KEY_RIGHT); // over Backwards, which cannot be live
    EXPECT_EQ(G::getCurrFx(), FxTable::HIGH_PITCH);
    EXPECT_EQ(voice()->effect(), FxTable::HIGH_PITCH);
    host->drag(170, 100, 70, 100); // Low pitch
    EXPECT_EQ(voice()->effect(), FxTable::LOW_PITCH);
    EXPECT_TRUE(live().running());

    host->tap(RSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_FALSE(live().running());
    EXPECT_EQ(live().starts(), 1);

    // Opened with an effect that cannot be live: it opens on the next one that can, and the
    // microphone carries that one, never the plain voice under a picture of another effect.
    const struct {
        std::int32_t chosen, shown;
    } opened[] = {{FxTable::BACKWARDS, FxTable::HIGH_PITCH}, {FxTable::FAST_TALKER, FxTable::DRUNK}};
    for (const auto& o : opened) {
        SCOPED_TRACE(o.chosen);
        ASSERT_TRUE(host->game()->openLive(o.chosen));
        EXPECT_EQ(G::getCurrFx(), o.shown);
        EXPECT_TRUE(FxTable::availableLive(G::getCurrFx()));
        EXPECT_EQ(voice()->effect(), o.shown);
        host->tap(RSK_X, SK_Y);
        ASSERT_EQ(host->current(), G::stateOptions);
    }
}

TEST_F(AppLiveTest, DragsStepAsOnThePlayScreenOverTheLiveEffectsOnly) {
    // The play screen's table of drags (AppPlayInputTest), on the stops of the live voice.
    openLive();
    int expected = G::getCurrFx();
    for (const PickerDrag& d : pickerDrags()) {
        SCOPED_TRACE(d.what);
        dragInSteps(*host, d);
        expected = stepEffects(expected, d.steps, true);
        EXPECT_EQ(G::getCurrFx(), expected);
        EXPECT_EQ(voice()->effect(), expected); // the microphone carries what the screen shows
        EXPECT_EQ(host->current(), G::stateLive);
        EXPECT_EQ(Scroller::dragOffset, 0);
    }
    EXPECT_TRUE(live().running());
}

TEST_F(AppLiveTest, KeysAndArrowsStepOverTheEffectsThatCannotBeLive) {
    struct Way {
        const char* what;
        bool left;
        std::function<void(AppLiveTest&)> step;
    };
    const Way ways[] = {
        {"the right key", false, [](AppLiveTest& t) { t.host->key(GameInterface::KEY_RIGHT); }},
        {"the left key", true, [](AppLiveTest& t) { t.host->key(GameInterface::KEY_LEFT); }},
        {"the right arrow", false, [](AppLiveTest& t) { t.host->tap(RIGHT_ARROW_X, ARROW_Y); }},
        {"the left arrow", true, [](AppLiveTest& t) { t.host->tap(LEFT_ARROW_X, ARROW_Y); }},
    };
    openLive();
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        // Twice round the list: every stop is reached, none that cannot be live.
        for (int i = 0; i < 2 * FxTable::COUNT; i++) {
            int before = G::getCurrFx();
            w.step(*this);
            EXPECT_EQ(G::getCurrFx(), stepEffects(before, w.left ? -1 : 1, true)) << "from " << before;
            EXPECT_TRUE(FxTable::availableLive(G::getCurrFx()));
            EXPECT_EQ(voice()->effect(), G::getCurrFx());
        }
    }
}

TEST_F(AppLiveTest, HearMyselfByTheSoftKeyOrTheLineAndOffAtEveryEntry) {
    openLive();
    host->tap(MSK_X, SK_Y);
    EXPECT_TRUE(live().monitor());
    EXPECT_EQ(labels(), (Labels{Str::str_SK_RECORDINGS, Str::str_LIVE_SK_HEAR_ON, Str::str_SK_BACK}));
    EXPECT_TRUE(matchesRef(*host, "live-hear-on"));
    host->tap(SWITCH_X, SWITCH_Y);
    EXPECT_FALSE(live().monitor());
    EXPECT_EQ(labels(), (Labels{Str::str_SK_RECORDINGS, Str::str_LIVE_SK_HEAR_OFF, Str::str_SK_BACK}));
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

// The switch's soft key says its state and fits its third of the bar in every language.
TEST_F(AppLiveTest, TheHearKeyFitsItsSlotInEveryLanguage) {
    BitMapFont* f = Res::getFont(SkBar::fntCenter);
    ASSERT_NE(f, nullptr);
    const std::int32_t slot = (SkBar::x2 - SkBar::x1) / 3;
    const std::int32_t was = Res::getCurrLangIndex();
    for (std::int32_t lang = 0; lang < Res::LANG_COUNT; lang++) {
        Res::setCurrLangIndex(lang);
        for (std::int32_t id : {Str::str_LIVE_SK_HEAR_OFF, Str::str_LIVE_SK_HEAR_ON})
            EXPECT_LE(f->getStringWidth(Res::getStr(id)), slot - 8) << "language " << lang << ", string " << id;
    }
    Res::setCurrLangIndex(was);
}

// The session starts without holding up the picture: "Starting..." until it is there; then what
// it does, and its own reason when it fails.
TEST_F(AppLiveTest, ShowsWhatTheSessionDoes) {
    live().startsInBackground = true;
    live().linkedApps = 1;
    openLive();
    ASSERT_EQ(host->current(), G::stateLive);
    EXPECT_EQ(live().status().state, Osp::Core::LiveState::STARTING);
    EXPECT_TRUE(matchesRef(*host, "live-starting"));
    host->advance(Live::UPDATE_MS);
    EXPECT_TRUE(live().finishStart());
    host->advance(Live::UPDATE_MS);
    EXPECT_TRUE(live().running());
    EXPECT_TRUE(matchesRef(*host, "live-one-application"));

    struct Case {
        const char* ref;
        Osp::Core::LiveState state;
        const char* message;
    };
    for (const Case& c : {Case{"live-no-input", Osp::Core::LiveState::NO_INPUT, "No microphone"},
                          Case{"live-reconnecting", Osp::Core::LiveState::RECONNECTING,
                               "PipeWire went away; waiting for it to come back"}}) {
        Osp::Core::LiveStatus st;
        st.state = c.state;
        st.message = c.message;
        live().forcedStatus = st;
        host->advance(Live::UPDATE_MS);
        EXPECT_TRUE(matchesRef(*host, c.ref));
        EXPECT_EQ(host->current(), G::stateLive);
    }
    // Failed while it ran (the server lost without reconnecting): the reason, Ok back.
    Osp::Core::LiveStatus failed;
    failed.state = Osp::Core::LiveState::FAILED;
    failed.message = "PipeWire went away: connection error (Broken pipe)";
    live().forcedStatus = failed;
    host->advance(Live::UPDATE_MS);
    live().forcedStatus.reset();
    EXPECT_FALSE(live().running());
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
    EXPECT_TRUE(matchesRef(*host, "live-lost"));
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
}

TEST_F(AppLiveTest, ARefusedStartShowsTheSessionsReason) {
    live().startError = "Parlomat microphone is already in use by process 4242";
    openLive();
    EXPECT_FALSE(live().running());
    EXPECT_EQ(labels(), (Labels{Res::Null, Str::str_SK_OK, Res::Null}));
    EXPECT_TRUE(matchesRef(*host, "live-in-use"));
    host->tap(MSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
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

TEST_F(AppLiveTest, TheMeterTakesThePeakOnItsUpdateNotOnARepaint) {
    openLive();
    Live* screen = static_cast<Live*>(G::stateLive);
    speak(0.5f);            // about -6 dBFS: 0.9 of the meter's 60 dB
    host->tap(MSK_X, SK_Y); // Hear myself: the panel is painted again before the update
    host->advance(Live::UPDATE_MS);
    const float afterRepaint = screen->level;
    EXPECT_NEAR(afterRepaint, (20.0f * std::log10(0.5f) + 60.0f) / 60.0f, 1e-4f);
    host->advance(30 * Live::UPDATE_MS); // silence: the meter falls to nothing
    EXPECT_LT(screen->level, 0.001f);
    speak(0.5f);
    host->advance(Live::UPDATE_MS);
    EXPECT_EQ(screen->level, afterRepaint); // the same peak, the same level, repaint or not
}
