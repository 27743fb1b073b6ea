// The Live screen's commands from outside the window (the desktop's shortcuts, which the host
// hands over from the session bus): refused with the reason away from the live voice, the effect
// set or stepped past those that cannot be live, the mute shown on the panel, a take mixed in.

#include "AppTestSupport.h"
#include "screens/Live.h"
#include "testhost/FakeLiveSession.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"

using namespace apptest;

namespace {

class AppLiveRemoteTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        startToOptions();
    }
    void openLive() { activateRow(optionsRows() - 1, optionsRows()); }
    LiveVoice* voice() { return static_cast<Live*>(G::stateLive)->voice; }
};

} // namespace

TEST_F(AppLiveRemoteTest, AwayFromTheLiveVoiceEveryCommandSaysWhy) {
    std::string said;
    const std::vector<std::int16_t> take(1600, 1000);
    struct Case {
        const char* what;
        bool (*run)(std::string&, const std::vector<std::int16_t>&);
    } cases[] = {
        {"effect", [](std::string& s, const std::vector<std::int16_t>&) { return Live::remoteEffect(1, s); }},
        {"step", [](std::string& s, const std::vector<std::int16_t>&) { return Live::remoteStep(1, s); }},
        {"mute", [](std::string& s, const std::vector<std::int16_t>&) { return Live::remoteMute(2, s); }},
        {"play",
         [](std::string& s, const std::vector<std::int16_t>& t) { return Live::remotePlay(t.data(), 1600, 16000, s); }},
        {"stop", [](std::string& s, const std::vector<std::int16_t>&) { return Live::remoteStop(s); }},
    };
    for (const Case& c : cases) {
        said.clear();
        EXPECT_FALSE(c.run(said, take)) << c.what;
        EXPECT_EQ(said, "the live voice is not running (choose Live in Parlomat's options)") << c.what;
    }
    EXPECT_EQ(G::getCurrFx(), 0);
    EXPECT_FALSE(Live::remoteStatus().live);
    // Without a live session the Live screen runs no voice either.
    host->live().startError = "no PipeWire server";
    openLive();
    EXPECT_FALSE(Live::remoteMute(1, said));
}

TEST_F(AppLiveRemoteTest, EffectStepAndMuteChangeTheRunningVoiceAndTheScreen) {
    openLive();
    ASSERT_TRUE(host->live().running());
    std::string said;
    EXPECT_TRUE(Live::remoteEffect(FxTable::HIGH_PITCH, said));
    EXPECT_EQ(said, "High pitch");
    EXPECT_EQ(G::getCurrFx(), FxTable::HIGH_PITCH);
    EXPECT_EQ(voice()->effect(), FxTable::HIGH_PITCH);
    EXPECT_FALSE(Live::remoteEffect(FxTable::BACKWARDS, said));
    EXPECT_EQ(said, "Backwards is not available live");
    EXPECT_EQ(voice()->effect(), FxTable::HIGH_PITCH);
    // Stepping skips Backwards and Fast talker and wraps round.
    struct Step {
        std::int32_t dir, from, to;
    } steps[] = {{-1, FxTable::HIGH_PITCH, FxTable::ROBOT},
                 {1, FxTable::LOW_PITCH, FxTable::DRUNK},
                 {1, FxTable::INTONATION_FLIP, FxTable::NO_EFFECT},
                 {-1, FxTable::NO_EFFECT, FxTable::INTONATION_FLIP}};
    for (const Step& s : steps) {
        ASSERT_TRUE(Live::remoteEffect(s.from, said));
        voice()->collect();
        EXPECT_TRUE(Live::remoteStep(s.dir, said));
        EXPECT_EQ(G::getCurrFx(), s.to) << s.from << " " << s.dir;
        voice()->collect();
    }
    ASSERT_TRUE(Live::remoteEffect(FxTable::ROBOT, said));

    EXPECT_TRUE(Live::remoteMute(2, said));
    EXPECT_EQ(said, "muted");
    EXPECT_TRUE(voice()->muted());
    EXPECT_TRUE(Live::remoteStatus().muted);
    host->advance(Live::UPDATE_MS);
    EXPECT_TRUE(matchesRef(*host, "live-muted"));
    EXPECT_TRUE(Live::remoteMute(1, said)); // muting again keeps it muted
    EXPECT_TRUE(voice()->muted());
    EXPECT_TRUE(Live::remoteMute(0, said));
    EXPECT_EQ(said, "not muted");
    // Every entry starts unmuted.
    EXPECT_TRUE(Live::remoteMute(1, said));
    host->tap(RSK_X, SK_Y);
    openLive();
    EXPECT_FALSE(voice()->muted());
}

TEST_F(AppLiveRemoteTest, ATakeGoesIntoTheMicrophoneUntilStopped) {
    openLive();
    std::string said;
    std::vector<std::int16_t> take(16000);
    for (std::size_t i = 0; i < take.size(); i++) take[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.1));
    EXPECT_TRUE(Live::remotePlay(take.data(), static_cast<std::int32_t>(take.size()), 16000, said));
    std::vector<float> silence(4800, 0.0f);
    std::vector<float> out = host->live().feed(silence);
    EXPECT_TRUE(Live::remoteStatus().playing);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.2f);
    EXPECT_TRUE(Live::remoteStop(said));
    host->live().feed(silence);
    EXPECT_FALSE(Live::remoteStatus().playing);
}
