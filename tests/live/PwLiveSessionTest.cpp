// The PipeWire live session in a private headless PipeWire session (PrivatePipeWire): the virtual
// microphone as other applications see it, its latency and its glitch counters, and the
// command-line tool. The whole program runs as one test with nothing beside it (see extra.cmake).
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "LiveMeasure.h"
#include "PrivatePipeWire.h"
#include "pipewire/PwLiveSession.h"
#include "voice/FxTable.h"
#include "voice/LiveChain.h"
#include "voice/LiveFx.h"
#include "voice/LiveVoice.h"

using livetest::PrivatePipeWire;
using Osp::Pipewire::PwLiveSession;

// The session of the whole program (LiveCommandsTest.cpp runs in it too).
PrivatePipeWire* gPw = nullptr;

namespace {

std::string gBursts;

class PwEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        gPw = new PrivatePipeWire();
        std::string error;
        ASSERT_TRUE(gPw->start(error)) << error;
        gBursts = gPw->folder() + "/bursts.wav";
        livetest::writeBursts(gBursts, 8.0, 7);
    }
    void TearDown() override {
        delete gPw;
        gPw = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new PwEnvironment);

// Copies its input and counts its calls; prepare() can be made to refuse.
class CopyProcessor final : public Osp::Core::LiveProcessor {
public:
    bool prepare(std::int32_t r, std::int32_t maxFrames) override {
        prepared++;
        rate = r;
        max = maxFrames;
        return accept;
    }
    void process(const float* in, float* out, std::int32_t n) noexcept override {
        for (std::int32_t i = 0; i < n; i++) out[i] = in[i];
        calls.fetch_add(1, std::memory_order_relaxed);
    }
    bool accept = true;
    int prepared = 0;
    std::int32_t rate = 0, max = 0;
    std::atomic<int> calls{0};
};

// Its input through the live chain's two resamplers (the graph's rate to 16 kHz and back) and
// nothing else.
class ResampledCopy final : public Osp::Core::LiveProcessor {
public:
    bool prepare(std::int32_t rate, std::int32_t) override {
        chain = std::make_unique<LiveChain>(new Same(), rate);
        return chain->ready();
    }
    void process(const float* in, float* out, std::int32_t n) noexcept override { chain->process(in, out, n); }

private:
    struct Same final : LiveFx {
        bool ready() const override { return true; }
        void process(const float* in, float* out, std::int32_t n) noexcept override {
            for (std::int32_t i = 0; i < n; i++) out[i] = in[i];
        }
        double latencySamples() const override { return 0; }
    };
    std::unique_ptr<LiveChain> chain;
};

// A short parecord from the virtual microphone (low latency asked, or PulseAudio buffers 2 s).
std::string parecord(double seconds) {
    char cmd[256];
    std::snprintf(cmd, sizeof cmd,
                  "timeout %.2f parecord --device=parlomat_mic --raw --format=s16le --channels=1 "
                  "--latency-msec=20",
                  seconds);
    return PrivatePipeWire::run(cmd);
}

double rmsS16(const std::string& raw) {
    std::vector<float> x(raw.size() / 2);
    for (std::size_t i = 0; i < x.size(); i++) {
        std::int16_t s = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                                   static_cast<std::uint8_t>(raw[2 * i + 1]) << 8);
        x[i] = static_cast<float>(s) / 32768.0f;
    }
    return livetest::rms(x);
}

pid_t playBursts() {
    pid_t play = gPw->spawn({"pw-play", "--target", "0", "-P", "{ node.name=bursts }", gBursts});
    PrivatePipeWire::link("bursts:output_MONO", "fake_mic:input_MONO");
    return play;
}

} // namespace

TEST(PwLiveSession, MicrophoneIsAnOrdinarySourceWhileRunning) {
    PwLiveSession session;
    CopyProcessor proc;
    Osp::Core::LiveSettings settings;
    settings.input = "fake_mic";
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.start(&proc, settings, error)) << error;
    ASSERT_TRUE(PrivatePipeWire::waitUntil(1000, [] { return PrivatePipeWire::pulseHasSource("parlomat_mic"); }));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_EQ(proc.prepared, 1);
    EXPECT_EQ(proc.rate, 48000);
    EXPECT_GE(proc.max, 8192);
    // Listed under its description, and as a source of its own, not a sink's monitor.
    std::string sources = PrivatePipeWire::run("pactl list sources");
    EXPECT_NE(sources.find("Description: Parlomat microphone"), std::string::npos);
    EXPECT_EQ(PrivatePipeWire::run("pactl list short sources").find("parlomat_mic.monitor"), std::string::npos);

    pid_t play = playBursts();
    std::string raw = parecord(1.2);
    EXPECT_GT(raw.size(), 2u * 8000) << "parecord got " << raw.size() << " bytes";
    EXPECT_GT(rmsS16(raw), 0.02);

    // Two recorders of two applications, then none.
    pid_t rec = gPw->spawn({"pw-record", "--target", "parlomat_mic", "/dev/null"});
    std::thread pa([] { parecord(1.0); });
    EXPECT_TRUE(PrivatePipeWire::waitUntil(900, [&] { return session.linkedApplications() == 2; }))
        << session.linkedApplications();
    pa.join();
    PrivatePipeWire::finish(rec, SIGINT);
    EXPECT_TRUE(PrivatePipeWire::waitUntil(1000, [&] { return session.linkedApplications() == 0; }))
        << session.linkedApplications();
    PrivatePipeWire::finish(play, SIGTERM);

    EXPECT_GT(proc.calls.load(), 0);
    session.stop();
    EXPECT_FALSE(session.running());
    EXPECT_TRUE(PrivatePipeWire::waitUntil(1000, [] { return !PrivatePipeWire::pulseHasSource("parlomat_mic"); }));
    EXPECT_GT(session.counters().frames, 48000u); // the last run's figures stay readable
}

TEST(PwLiveSession, HearMyselfPlaysToTheDefaultSinkOnlyWhenOn) {
    PwLiveSession session;
    CopyProcessor proc;
    Osp::Core::LiveSettings settings;
    settings.input = "fake_mic";
    std::string error;
    ASSERT_TRUE(session.start(&proc, settings, error)) << error;
    auto monitorLinked = [] {
        return PrivatePipeWire::run("pw-link -l").find("parlomat_monitor:output") != std::string::npos;
    };
    EXPECT_FALSE(monitorLinked());
    EXPECT_TRUE(session.setMonitor(true));
    EXPECT_TRUE(PrivatePipeWire::waitUntil(1000, monitorLinked));
    EXPECT_TRUE(session.setMonitor(false));
    EXPECT_TRUE(PrivatePipeWire::waitUntil(1000, [&] { return !monitorLinked(); }));
    EXPECT_FALSE(session.monitor());
    EXPECT_EQ(session.counters().glitches(), 0u);
    session.stop();
}

TEST(PwLiveSession, RefusesWhatItCannotRunAndLeavesNothingBehind) {
    struct Case {
        const char* what;
        const char* input;
        const char* remote; // PIPEWIRE_REMOTE, or null
        bool accept;
        const char* reason;
    };
    for (const Case& c : {Case{"a missing input", "no_such_mic", nullptr, true, "no_such_mic"},
                          Case{"no server", "", "parlomat-no-such-server", true, "no PipeWire server"},
                          Case{"a processor that refuses", "fake_mic", nullptr, false, "48000 Hz"}}) {
        if (c.remote) setenv("PIPEWIRE_REMOTE", c.remote, 1);
        PwLiveSession session;
        CopyProcessor proc;
        proc.accept = c.accept;
        Osp::Core::LiveSettings settings;
        settings.input = c.input;
        std::string error;
        EXPECT_FALSE(session.start(&proc, settings, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(session.running()) << c.what;
        EXPECT_EQ(proc.calls.load(), 0) << c.what;
        if (c.remote) unsetenv("PIPEWIRE_REMOTE");
        EXPECT_FALSE(PrivatePipeWire::pulseHasSource("parlomat_mic")) << c.what;
    }
}

// No effect passes the graph's samples straight through: the virtual microphone gives in each
// cycle what was captured in it, at any quantum.
TEST(PwLiveSession, NoEffectAddsNoLatency) {
    for (std::int32_t quantum : {64, 128, 256, 1024}) {
        PwLiveSession session;
        LiveVoice voice;
        ASSERT_TRUE(voice.setEffect(FxTable::NO_EFFECT));
        livetest::Recording r = livetest::record(*gPw, session, voice, quantum, gBursts, 1.6);
        ASSERT_TRUE(r.error.empty()) << quantum << ": " << r.error;
        ASSERT_GT(livetest::rms(r.heard), 0.05) << quantum;
        double corr = 0;
        std::int32_t lag = livetest::waveformLag(r.heard, r.sent, 4800, &corr);
        EXPECT_LE(lag, 1) << "quantum " << quantum;
        EXPECT_GT(corr, 0.9) << "quantum " << quantum;
        EXPECT_EQ(r.counters.quantum, quantum);
        if (quantum >= 128) {
            EXPECT_EQ(r.counters.glitches(), 0u) << "quantum " << quantum;
        }
    }
}

TEST(PwLiveSession, TheResamplingRoundTripAddsAtMostSevenMilliseconds) {
    PwLiveSession session;
    ResampledCopy copy;
    livetest::Recording r = livetest::record(*gPw, session, copy, 256, gBursts, 1.6);
    ASSERT_TRUE(r.error.empty()) << r.error;
    double corr = 0;
    std::int32_t lag = livetest::waveformLag(r.heard, r.sent, 4800, &corr);
    EXPECT_LE(lag, 7 * 48);
    EXPECT_GT(corr, 0.5);
    EXPECT_EQ(r.counters.glitches(), 0u);
}

// The live effects' delay behind their input, by envelope, and no glitch at 128 and 256.
TEST(PwLiveSession, EffectLatencyAndGlitches) {
    struct Case {
        std::int32_t fx;
        std::int32_t quantum;
        double maxMs;
    };
    for (const Case& c :
         {Case{FxTable::ROBOT, 256, 40}, Case{FxTable::INTONATION_FLIP, 256, 40}, Case{FxTable::HIGH_PITCH, 256, 60},
          Case{FxTable::LOW_PITCH, 256, 30}, Case{FxTable::ROBOT, 128, 40}, Case{FxTable::DRUNK, 256, 60}}) {
        const char* name = FxTable::key(c.fx);
        PwLiveSession session;
        LiveVoice voice;
        ASSERT_TRUE(voice.setEffect(c.fx)) << name;
        livetest::Recording r = livetest::record(*gPw, session, voice, c.quantum, gBursts, 2.5);
        ASSERT_TRUE(r.error.empty()) << name << ": " << r.error;
        ASSERT_GT(livetest::rms(r.sent), 0.01) << name;
        double corr = 0;
        double ms = livetest::envelopeLagMs(r.heard, r.sent, 200, &corr);
        EXPECT_LE(ms, c.maxMs) << name << " at " << c.quantum;
        EXPECT_GT(corr, 0.5) << name;
        EXPECT_EQ(r.counters.glitches(), 0u)
            << name << " at " << c.quantum << ": input missing " << r.counters.inputMissing << ", output starved "
            << r.counters.outputStarved << ", overruns " << r.counters.fifoOverruns;
        voice.collect();
    }
}

TEST(LiveTool, RunsForTheGivenTimeAndReportsItsFigures) {
    const std::string cmd = std::string(PARLOMAT_LIVE_BIN) + " --effect 'Robot' --input fake_mic --seconds 1 --stats";
    bool ok = false;
    std::string json = PrivatePipeWire::run(cmd, &ok);
    EXPECT_TRUE(ok) << json;
    for (const char* key :
         {"\"effect\":\"robot\"", "\"quantum\":256", "\"rate\":48000", "\"input_missing\":0", "\"output_starved\":0",
          "\"fifo_overruns\":0", "\"longest_callback_us\":", "\"cpu_percent\":", "\"latency_ms\":"})
        EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
    EXPECT_EQ(json.find("\"frames\":0,"), std::string::npos) << json;
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1) << json;
}

TEST(LiveTool, SaysWhyItCannotRun) {
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    for (const Case& c : {Case{"--effect backwards", 2, "Backwards is not available live"},
                          Case{"--effect rapper", 2, "unknown effect"}, Case{"--quantum 7", 2, "--quantum"},
                          Case{"--seconds", 2, "needs a value"}, Case{"--input nowhere --seconds 1", 1, "nowhere"}}) {
        std::string cmd = std::string(PARLOMAT_LIVE_BIN) + " " + c.args + " 2>&1";
        std::FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        int status = pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
    }
}

TEST(LiveTool, ListAndHelpFollowTheEffectTable) {
    auto output = [](const char* args) {
        std::string cmd = std::string(PARLOMAT_LIVE_BIN) + " " + args + " 2>&1";
        std::FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        if (p == nullptr) return out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        EXPECT_EQ(WEXITSTATUS(pclose(p)), 0) << args << ": " << out;
        return out;
    };
    EXPECT_EQ(output("--list"), FxTable::listing(true));
    const std::string help = output("--help");
    const std::size_t line = help.find("  --effect NAME");
    ASSERT_NE(line, std::string::npos) << help;
    const std::string effects = help.substr(line, help.find('\n', line) - line);
    for (std::int32_t i = 0; i < FxTable::COUNT; ++i)
        EXPECT_EQ(effects.find(std::string(" ") + FxTable::key(i)) != std::string::npos, FxTable::availableLive(i))
            << FxTable::key(i) << " in " << effects;
}
