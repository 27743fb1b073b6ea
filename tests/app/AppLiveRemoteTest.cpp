// The Live screen's commands from outside the window (the desktop's shortcuts, which the host
// hands over from the session bus): refused with the reason away from the live voice, the effect
// set or stepped past those that cannot be live, the mute shown on the panel, a take mixed in.

#include <sys/time.h>

#include <cstdlib>
#include <ctime>

#include "AppTestSupport.h"
#include "screens/Live.h"
#include "screens/MyRecordings.h"
#include "testhost/FakeLiveSession.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"
#include "voice/WavFile.h"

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

TEST_F(AppLiveRemoteTest, TheTakesKeyPlaysASavedTakeIntoTheMicrophoneOverTheRunningVoice) {
    // A saved take of a 500 Hz tone at 8000 Hz.
    std::vector<std::int16_t> tone(8000);
    for (std::size_t i = 0; i < tone.size(); i++)
        tone[i] = static_cast<std::int16_t>(std::lround(6000 * std::sin(2 * M_PI * 500 * i / 8000.0)));
    {
        std::vector<std::int32_t> wide(tone.begin(), tone.end());
        std::FILE* f = std::fopen(host->appFile("rec_00000.wav").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(WavFile::write(f, wide.data(), static_cast<std::int32_t>(wide.size()), 8000));
        std::fclose(f);
        // Saved on 2027-01-04 at 09:30 UTC, shown in UTC (the picture is the same everywhere).
        struct timeval t[2] = {{1799055000, 0}, {1799055000, 0}};
        ::utimes(host->appFile("rec_00000.wav").c_str(), t);
    }
    const char* tz = std::getenv("TZ");
    const std::string oldTz = tz != nullptr ? tz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    openLive();
    ASSERT_TRUE(host->live().running());
    EXPECT_EQ(labels(), (Labels{Str::str_SK_RECORDINGS, Str::str_LIVE_SK_HEAR_OFF, Str::str_SK_BACK}));
    host->tap(LSK_X, SK_Y); // Takes
    ASSERT_EQ(host->current(), G::stateMyRecordings);
    EXPECT_TRUE(host->live().running()) << "the voice goes on under the list";
    EXPECT_TRUE(matchesRef(*host, "recordings-into-mic"));
    std::string said;
    EXPECT_TRUE(Live::remoteMute(1, said)) << "the commands still reach the voice";
    EXPECT_TRUE(Live::remoteMute(0, said));

    host->tap(MSK_X, SK_Y); // Play: into the microphone, not the speaker
    auto* list = static_cast<MyRecordings*>(G::stateMyRecordings);
    EXPECT_EQ(list->playing, 0);
    const std::size_t spoken = host->played().size();
    // The voice (a quiet 150 Hz tone) with the take over it: the sum, the take at 48 kHz.
    std::vector<float> in(4800);
    for (std::size_t i = 0; i < in.size(); i++) in[i] = 0.1f * std::sin(2.0f * 3.14159265f * 150.0f * i / 48000);
    std::vector<float> out = host->live().feed(in);
    ASSERT_EQ(out.size(), in.size());
    double worst = 0;
    for (std::size_t i = 0; i + 6 < out.size(); i++) {
        const double at = i / 6.0;
        const std::size_t k = static_cast<std::size_t>(at);
        const double take = (tone[k] + (tone[k + 1] - tone[k]) * (at - k)) / 32768.0;
        worst = std::max(worst, std::fabs(out[i] - in[i] - take));
    }
    EXPECT_LT(worst, 1e-5);
    EXPECT_EQ(host->played().size(), spoken) << "nothing went to the speaker";
    // The end of the take shows in the list within a poll.
    for (int i = 0; i < 12; i++) host->live().feed(in);
    host->advance(MyRecordings::LIVE_POLL_MS + 10);
    EXPECT_EQ(list->playing, -1);
    EXPECT_EQ(labels(), (Labels{Str::str_SK_DELETE, Str::str_SK_PLAY, Str::str_SK_BACK}));

    // Stop ends it at once; Back returns to the Live screen, whose session never stopped.
    host->tap(MSK_X, SK_Y);
    host->tap(MSK_X, SK_Y);
    host->live().feed(in);
    EXPECT_FALSE(Live::remoteStatus().playing);
    host->tap(RSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateLive);
    EXPECT_TRUE(host->live().running());
    EXPECT_EQ(host->live().starts(), 1);
    host->tap(RSK_X, SK_Y);
    EXPECT_EQ(host->current(), G::stateOptions);
    EXPECT_FALSE(host->live().running());
    if (tz != nullptr)
        ::setenv("TZ", oldTz.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(AppLiveRemoteTest, UpAndDownSetTheLevelOfHearMyselfWhichTheSettingsKeep) {
    openLive();
    EXPECT_FLOAT_EQ(host->live().monitorLevel(), 1.0f);
    auto* live = static_cast<Live*>(G::stateLive);
    EXPECT_EQ(live->monitorLevel, 100);
    host->key(GameInterface::KEY_UP); // already at the top
    EXPECT_EQ(live->monitorLevel, 100);
    for (int i = 0; i < 3; i++) host->key(GameInterface::KEY_DOWN);
    EXPECT_EQ(live->monitorLevel, 70);
    EXPECT_FLOAT_EQ(host->live().monitorLevel(), 0.7f);
    EXPECT_EQ(G::getCurrFx(), 0) << "Up and Down leave the effect alone";
    host->tap(MSK_X, SK_Y); // Hear myself on
    EXPECT_TRUE(matchesRef(*host, "live-monitor-level"));
    for (int i = 0; i < 9; i++) host->key(GameInterface::KEY_DOWN);
    EXPECT_EQ(live->monitorLevel, 0);
    EXPECT_FLOAT_EQ(host->live().monitorLevel(), 0.0f);
    host->key(GameInterface::KEY_UP);
    EXPECT_NE(settingsText().find("monitor_level"), std::string::npos) << settingsText();

    // Kept for the next start; a damaged value is the full level.
    restart();
    host->advance(3000);
    ASSERT_EQ(host->current(), G::stateOptions);
    host->live().setMonitorLevel(1.0f);
    openLive();
    EXPECT_EQ(static_cast<Live*>(G::stateLive)->monitorLevel, 10);
    EXPECT_FLOAT_EQ(host->live().monitorLevel(), 0.1f);
}
