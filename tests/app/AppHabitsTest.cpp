// The desktop's habits: a click skips the splash, Escape stops a recording, the mouse wheel
// steps the effect and moves menu rows, the buttons drawn on the recorder do what they show, and
// the recording screen tells the elapsed seconds and the input level.

#include "AppTestSupport.h"

#include "screens/Menu.h"
#include "screens/Options.h"
#include "screens/Recording.h"
#include "screens/SkBar.h"

using namespace apptest;

namespace {

class AppHabitsTest : public AppTest {
protected:
    // From the options screen to a recording of the microphone's sound, after ms.
    void recordFor(std::vector<std::int16_t> mic, std::int32_t ms) {
        host->setMicrophone(std::move(mic));
        activateRow(0, optionsRows());
        ASSERT_EQ(host->current(), G::stateRecord);
        host->tap(MSK_X, SK_Y);
        ASSERT_EQ(host->current(), G::stateRecording);
        host->advance(ms);
    }
    // The centres of the recorder's buttons.
    static constexpr int PLAY_X = 164, PLAY_Y = 222, REC_X = 187, REC_Y = 227, STOP_X = 210, STOP_Y = 235;
};

} // namespace

TEST_F(AppHabitsTest, AClickSkipsTheSplash) {
    host->start();
    host->tap(MSK_X, SK_Y); // Select: English
    ASSERT_EQ(host->current(), G::stateSplash);
    host->advance(100);
    host->tap(120, 160); // anywhere on the picture
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_TRUE(matchesRef(*host, "options"));
    // The wait's own end, later, changes nothing.
    host->advance(3000);
    EXPECT_EQ(host->current(), G::stateOptions);
}

TEST_F(AppHabitsTest, EscapeStopsARecordingOnceThereIsSound) {
    startToOptions();
    recordFor(speech16k(3), 500); // no buffer yet: nothing to keep, Escape does nothing
    host->key(GameInterface::KEY_RSK);
    EXPECT_EQ(host->current(), G::stateRecording);
    host->advance(1000);
    host->key(GameInterface::KEY_RSK); // Escape (or F2): as Stop
    host->advance(20);
    EXPECT_EQ(host->current(), G::statePlay);
    // The 1.5 s recorded, post-processed at 8 kHz (16-bit) after the 44-byte header.
    EXPECT_EQ(appBytes("PlmLastRec.wav").size(), 44u + 2u * 12000u);
}

TEST_F(AppHabitsTest, TheWheelStepsTheEffectAndMovesRows) {
    startToOptions();
    // Rows: away from the user is up.
    host->game()->wheel(-2);
    host->settle();
    EXPECT_EQ(Menu::getFocusedStrId(), Str::str_MI_LANGUAGE);
    host->game()->wheel(1);
    host->settle();
    EXPECT_EQ(Menu::getFocusedStrId(), Str::str_MI_HELP);
    // The help's pages: towards the user the next one.
    host->tap(MSK_X, SK_Y);
    host->game()->wheel(-1);
    host->settle();
    EXPECT_NE(text(Options::helpStrId).find("numbered file"), std::string::npos);
    host->game()->wheel(1);
    host->settle();
    EXPECT_TRUE(matchesRef(*host, "help"));
    host->tap(RSK_X, SK_Y); // Back

    // The effect on the play screen, as Left and Right (the slide included).
    record(2.0);
    ASSERT_EQ(host->current(), G::statePlay);
    host->game()->wheel(-1);
    host->advance(1000);
    EXPECT_EQ(G::getCurrFx(), 1);
    EXPECT_TRUE(matchesRef(*host, "play-robot"));
    host->game()->wheel(-1);
    host->advance(1000);
    host->game()->wheel(1);
    host->advance(1000);
    EXPECT_EQ(G::getCurrFx(), 1);
    for (int i = 0; i < 2; i++) {
        host->game()->wheel(1);
        host->advance(1000);
    }
    EXPECT_EQ(G::getCurrFx(), 7); // round past the first
}

TEST_F(AppHabitsTest, TheRecordersButtonsDoWhatTheyShow) {
    startToOptions();
    host->setMicrophone(speech16k(3));
    activateRow(0, OPTIONS_ROWS);
    ASSERT_EQ(host->current(), G::stateRecord);
    host->tap(PLAY_X, PLAY_Y); // no Play here
    host->tap(STOP_X, STOP_Y); // nor Stop
    EXPECT_EQ(host->current(), G::stateRecord);
    host->tap(REC_X, REC_Y);
    ASSERT_EQ(host->current(), G::stateRecording);
    host->tap(STOP_X, STOP_Y); // no sound yet: Stop is not there
    EXPECT_EQ(host->current(), G::stateRecording);
    host->advance(1500);
    host->tap(STOP_X, STOP_Y);
    host->advance(20);
    ASSERT_EQ(host->current(), G::statePlay);
    host->tap(STOP_X, STOP_Y);
    host->tap(REC_X, REC_Y);
    EXPECT_EQ(host->current(), G::statePlay);
    host->tap(PLAY_X, PLAY_Y);
    EXPECT_EQ(host->current(), G::statePlaying);
    EXPECT_EQ(SkBar::strMsk, Str::str_SK_STOP);
    host->advance(200);
    host->tap(STOP_X, STOP_Y);
    EXPECT_EQ(host->current(), G::statePlay);
    // Beside the buttons (between play and record, below stop) nothing happens.
    host->tap(176, 215);
    host->tap(STOP_X, STOP_Y + 12);
    EXPECT_EQ(host->current(), G::statePlay);
}

TEST(RecordingMeter, StepsAreSixDecibelsApartUpToThreeBelowFullScale) {
    const struct {
        std::int32_t peak, steps;
    } cases[] = {{0, 0},    {91, 0},   {92, 1},    {183, 1},   {184, 2},   {1463, 5},
                 {5826, 6}, {5827, 7}, {23196, 8}, {23197, 9}, {32767, 9}, {32768, 9}};
    for (const auto& c : cases) EXPECT_EQ(Recording::levelSteps(c.peak), c.steps) << c.peak;
}

TEST_F(AppHabitsTest, TheRecordingScreenShowsTheElapsedSecondsAndTheInputLevel) {
    startToOptions();
    // Silence, then speech: the meter follows the sound (each buffer heard from its arrival).
    std::vector<std::int16_t> mic(16000 * 2, 0);
    std::vector<std::int16_t> speech = speech16k(3);
    mic.insert(mic.end(), speech.begin(), speech.end());
    recordFor(mic, 1600);
    EXPECT_EQ(text(Recording::timeStrId), "0:01");
    // The steps' bottom row (y 162), each step's middle: x 114 + 11 i + 4.
    auto lit = [&] {
        std::vector<std::uint32_t> p = host->picture();
        std::int32_t n = 0;
        for (std::int32_t i = 0; i < Recording::LEVEL_STEPS; i++)
            if (p[162 * 240 + 114 + 11 * i + 4] == 0xFFFFFF) n++;
        return n;
    };
    EXPECT_EQ(lit(), 0);
    int most = 0;
    for (int t = 0; t < 20; t++) {
        host->advance(100);
        most = std::max(most, lit());
    }
    EXPECT_GE(most, 5) << "speech lights the meter";
    EXPECT_EQ(text(Recording::timeStrId), "0:03");
    host->advance(600);
    EXPECT_TRUE(matchesRef(*host, "recording-level"));
}

TEST_F(AppHabitsTest, TheWheelStepsTheLiveEffect) {
    startToOptions();
    activateRow(OPTIONS_ROWS - 1, OPTIONS_ROWS); // Live, the last row
    ASSERT_EQ(host->current(), G::stateLive);
    const struct {
        std::int32_t notches, fx;
    } steps[] = {{-1, 1}, {-1, 3}, {1, 1}}; // Robot, High pitch (over Backwards, never live), Robot
    for (const auto& s : steps) {
        host->game()->wheel(s.notches);
        host->advance(1000);
        EXPECT_EQ(G::getCurrFx(), s.fx) << s.notches;
    }
    EXPECT_EQ(host->current(), G::stateLive);
}
