// The PipeWire live session in a private headless PipeWire session (PrivatePipeWire): the virtual
// microphone as other applications see it, its latency and its glitch counters, what it does
// when the server or the input goes away and the graph changes, and the command-line tool. Each
// test is its own CTest case, run one after the other (see extra.cmake); the session is started
// by the first test that needs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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
using Osp::Core::LiveState;
using Osp::Pipewire::PwLiveSession;

// The session of the whole program (LiveCommandsTest.cpp runs in it too).
PrivatePipeWire* gPw = nullptr;

namespace {

std::string gBursts;

class PwEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete gPw;
        gPw = nullptr;
    }
};

// The variable exists for its initialiser: it registers the environment before main() runs the
// tests. Googletest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new PwEnvironment);

// Every test here runs in the private session, started once by the first.
class Live : public ::testing::Test {
protected:
    void SetUp() override {
        if (gPw != nullptr) return;
        std::string error;
        if (!PrivatePipeWire::startOnce(gPw, error)) FAIL() << error;
        gBursts = gPw->folder() + "/bursts.wav";
        livetest::writeBursts(gBursts, 8.0, 7);
    }
};
using PwSession = Live;
using LiveTool = Live;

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
    double latencyMs() const override { return latency.load(); }
    std::atomic<double> latency{0.0}; // what it says it adds
    bool accept = true;
    int prepared = 0;
    std::int32_t rate = 0, max = 0;
    std::atomic<int> calls{0};
};

// Its input through the live chain's two resamplers (the graph's rate to 16 kHz and back) and
// nothing else.
class ResampledCopy final : public Osp::Core::LiveProcessor {
public:
    // Builds the chain for the given rate, replacing an earlier one. Until this has run chain is
    // null, so process() must not come first.
    bool prepare(std::int32_t rate, std::int32_t) override {
        chain = std::make_unique<LiveChain>(new Same(), rate);
        return chain->ready();
    }
    void process(const float* in, float* out, std::int32_t n) noexcept override { chain->process(in, out, n); }

private:
    // Hands samples on unchanged and reports no latency, so whatever delay the test measures comes
    // from the chain around it.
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
    // parecord has no end of its own, so timeout bounds the recording. The output is headerless,
    // two bytes a sample, low byte first, as rmsS16() expects.
    std::snprintf(cmd, sizeof cmd,
                  "timeout %.2f parecord --device=parlomat_mic --raw --format=s16le --channels=1 "
                  "--latency-msec=20",
                  seconds);
    return PrivatePipeWire::run(cmd);
}

double rmsS16(const std::string& raw) {
    std::vector<float> x(raw.size() / 2);
    for (std::size_t i = 0; i < x.size(); i++) {
        // Both bytes go through uint8_t so that a low byte above 127 is not sign-extended over the
        // high one; the last cast brings the sign back. Bytes 00 C0 give 0xC000, that is -16384,
        // and then -0.5.
        std::int16_t s = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                                   static_cast<std::uint8_t>(raw[2 * i + 1]) << 8);
        x[i] = static_cast<float>(s) / 32768.0f;
    }
    return livetest::rms(x);
}

pid_t playBursts() {
    // Target 0 keeps pw-play from being linked automatically, so the bursts reach the fake
    // microphone only through the explicit link below. The node name set here is what that link
    // refers to. The caller has to finish the returned process.
    pid_t play = gPw->spawn({"pw-play", "--target", "0", "-P", "{ node.name=bursts }", gBursts});
    PrivatePipeWire::link("bursts:output_MONO", "fake_mic:input_MONO");
    return play;
}

} // namespace

TEST_F(PwSession, MicrophoneIsAnOrdinarySourceWhileRunning) {
    PwLiveSession session;
    CopyProcessor proc;
    Osp::Core::LiveSettings settings;
    settings.input = "fake_mic";
    std::string error;
    ASSERT_TRUE(session.start(&proc, settings, error)) << error;
    // start() returns once other applications see the microphone.
    EXPECT_TRUE(PrivatePipeWire::pulseHasSource("parlomat_mic"));
    EXPECT_EQ(session.status().state, LiveState::RUNNING);
    EXPECT_EQ(proc.prepared, 1);
    EXPECT_EQ(proc.rate, 48000);
    EXPECT_GE(proc.max, 8192);
    // Listed under its description, and as a source of its own, not a sink's monitor; of the
    // lowest priority, so that the session manager never takes it for the default source.
    std::string sources = PrivatePipeWire::run("pactl list sources");
    EXPECT_NE(sources.find("Description: Parlomat microphone"), std::string::npos);
    EXPECT_NE(sources.find("priority.session = \"-1000\""), std::string::npos);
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

TEST_F(PwSession, HearMyselfPlaysToTheDefaultSinkOnlyWhenOn) {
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

TEST_F(PwSession, RefusesWhatItCannotRunAndLeavesNothingBehind) {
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
TEST_F(PwSession, NoEffectAddsNoLatency) {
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

TEST_F(PwSession, TheResamplingRoundTripAddsAtMostSevenMilliseconds) {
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
TEST_F(PwSession, EffectLatencyAndGlitches) {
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

TEST_F(LiveTool, RunsForTheGivenTimeAndReportsItsFigures) {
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

TEST_F(LiveTool, SaysWhyItCannotRun) {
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

namespace {

// The tool in the background, its standard output and error in a log of its own.
struct ToolRun {
    ToolRun(const std::vector<std::string>& args, const std::string& logName) : log(logName) {
        std::vector<std::string> argv{PARLOMAT_LIVE_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        pid = gPw->spawn(argv, log);
    }
    std::string output() const { return gPw->readLog(log); }
    bool says(const std::string& what, int ms) const {
        return PrivatePipeWire::waitUntil(ms, [&] { return output().find(what) != std::string::npos; });
    }
    // The exit status once it has ended by itself (-1 when it still runs after ms).
    int exitStatus(int ms) const {
        int status = 0;
        bool ended = PrivatePipeWire::waitUntil(ms, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int end() const { return PrivatePipeWire::finish(pid, SIGTERM, 3000); }
    // A number of the --stats line.
    double stat(const std::string& key) const {
        const std::string text = output();
        const std::size_t at = text.rfind("\"" + key + "\":");
        return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + key.size() + 3);
    }

    pid_t pid = -1;
    std::string log;
};

bool micListed() { return PrivatePipeWire::pulseHasSource("parlomat_mic"); }

// The level that a recording application gets from the microphone while bursts play into the
// fake microphone.
double levelThroughMic() {
    pid_t play = playBursts();
    std::string raw = parecord(1.2);
    PrivatePipeWire::finish(play, SIGTERM);
    return rmsS16(raw);
}

std::string defaultSource() {
    return PrivatePipeWire::run("pw-metadata 0 default.audio.source") +
           PrivatePipeWire::run("pactl get-default-source");
}

// The last seconds of a recording: what the session does once a change has settled.
livetest::Recording tail(const livetest::Recording& r, double seconds, std::int32_t rate) {
    livetest::Recording t = r;
    const std::size_t n = std::min(r.heard.size(), static_cast<std::size_t>(seconds * rate));
    t.heard.assign(r.heard.end() - static_cast<std::ptrdiff_t>(n), r.heard.end());
    t.sent.assign(r.sent.end() - static_cast<std::ptrdiff_t>(n), r.sent.end());
    return t;
}

} // namespace

// A suspend and resume, or a session restart: the server is killed and started again while the
// tool runs. The tool says so, waits, makes the microphone again (same name) and the voice goes
// through it again.
TEST_F(LiveTool, MakesTheMicrophoneAgainWhenTheServerComesBack) {
    ToolRun tool({"--stats"}, "restart.log");
    ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, micListed)) << tool.output();
    std::string error;
    ASSERT_TRUE(gPw->killServer(error)) << error;
    EXPECT_TRUE(tool.says("PipeWire went away; waiting for it to come back", 5000)) << tool.output();
    ASSERT_TRUE(gPw->startServer(error)) << error;
    EXPECT_TRUE(PrivatePipeWire::waitUntil(10000, micListed)) << tool.output();
    EXPECT_TRUE(tool.says("connected again", 5000)) << tool.output();
    EXPECT_TRUE(PrivatePipeWire::run("pactl list sources").find("Description: Parlomat microphone") !=
                std::string::npos);
    EXPECT_GT(levelThroughMic(), 0.02);
    EXPECT_EQ(tool.end(), 0) << tool.output();
    EXPECT_EQ(tool.stat("reconnects"), 1.0) << tool.output();
    EXPECT_GT(tool.stat("seconds_without_input"), 0.0) << tool.output();
}

TEST_F(LiveTool, WithoutReconnectingItEndsWithTheReasonWhenTheServerGoes) {
    ToolRun tool({"--no-reconnect"}, "no-reconnect.log");
    ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, micListed)) << tool.output();
    std::string error;
    ASSERT_TRUE(gPw->killServer(error)) << error;
    EXPECT_EQ(tool.exitStatus(5000), 1) << tool.output();
    EXPECT_NE(tool.output().find("PipeWire went away: "), std::string::npos) << tool.output();
    ASSERT_TRUE(gPw->startServer(error)) << error;
}

// An unplugged headset: the input node is destroyed and made again. The tool says there is no
// microphone, counts the time, and takes the input again when it is back: the default source,
// or the node it was told to capture.
TEST_F(LiveTool, TakesTheInputAgainWhenItComesBack) {
    for (bool named : {false, true}) {
        const char* how = named ? "--input fake_mic" : "the default source";
        ToolRun tool(named ? std::vector<std::string>{"--input", "fake_mic", "--stats"}
                           : std::vector<std::string>{"--stats"},
                     named ? "input-named.log" : "input-default.log");
        ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, micListed)) << how << ": " << tool.output();
        EXPECT_GT(levelThroughMic(), 0.02) << how;
        bool ok = false;
        PrivatePipeWire::run("pw-cli destroy fake_mic", &ok);
        ASSERT_TRUE(ok) << how;
        EXPECT_TRUE(tool.says("No microphone", 5000)) << how << ": " << tool.output();
        EXPECT_FALSE(
            PrivatePipeWire::waitUntil(300, [] { return defaultSource().find("parlomat_mic") != std::string::npos; }))
            << how << ": the microphone became the default source";
        std::string error;
        ASSERT_TRUE(PrivatePipeWire::makeFakeMic(error)) << error;
        EXPECT_TRUE(tool.says("the voice is live", 5000)) << how << ": " << tool.output();
        EXPECT_GT(levelThroughMic(), 0.02) << how;
        EXPECT_EQ(tool.end(), 0) << how;
        EXPECT_GT(tool.stat("seconds_without_input"), 0.0) << how << ": " << tool.output();
        EXPECT_EQ(tool.stat("reconnects"), 0.0) << how;
        PrivatePipeWire::run("pactl set-default-source fake_mic");
    }
}

// Without any microphone the session still offers its own, says so, and never lets the session
// manager make it the default source.
TEST_F(PwSession, WithoutAMicrophoneItSaysSoAndIsNeverTheDefaultSource) {
    PwLiveSession session;
    CopyProcessor proc;
    Osp::Core::LiveSettings settings;
    std::string error;
    ASSERT_TRUE(session.start(&proc, settings, error)) << error;
    bool ok = false;
    PrivatePipeWire::run("pw-cli destroy fake_mic", &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(PrivatePipeWire::waitUntil(5000, [&] { return session.status().state == LiveState::NO_INPUT; }));
    EXPECT_EQ(session.status().message, "No microphone");
    EXPECT_TRUE(micListed());
    EXPECT_FALSE(PrivatePipeWire::waitUntil(1000, [] {
        return defaultSource().find("parlomat_mic") != std::string::npos;
    })) << defaultSource();
    ASSERT_TRUE(PrivatePipeWire::makeFakeMic(error)) << error;
    PrivatePipeWire::run("pactl set-default-source fake_mic");
    EXPECT_TRUE(PrivatePipeWire::waitUntil(5000, [&] { return session.status().state == LiveState::RUNNING; }));
    EXPECT_GT(session.counters().msWithoutInput, 0u);
    session.stop();
}

namespace {

// The level a recorder gets from the microphone, linked by hand (pw-link) rather than by the
// session manager, so that it is measured even when the session manager links nothing.
double levelThroughMicLinked() {
    const std::string file = gPw->folder() + "/level.wav";
    pid_t rec = gPw->spawn(
        {"pw-record", "--target", "0", "--channels", "1", "--format", "f32", "-P", "{ node.name=level_rec }", file});
    if (!PrivatePipeWire::link("parlomat_mic:capture_MONO", "level_rec:input_MONO", 3000)) {
        PrivatePipeWire::finish(rec, SIGINT);
        return -1.0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    PrivatePipeWire::finish(rec, SIGINT);
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (f == nullptr) return -1.0;
    std::vector<float> x(static_cast<std::size_t>(info.frames));
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    return livetest::rms(x);
}

// Whether the capture runs (its frames grow by a fifth of a second) within ms.
bool captureRuns(const PwLiveSession& session, int ms) {
    std::uint64_t from = session.counters().frames;
    return PrivatePipeWire::waitUntil(ms, [&] {
        const Osp::Core::LiveCounters c = session.counters();
        if (c.frames < from) from = c.frames;
        return c.frames >= from + 9600 && session.status().state == LiveState::RUNNING;
    });
}

// Bursts of a 150 Hz buzz (0.2 s on, 0.3 s off), 48 kHz s16: what feeds the pipe microphone.
std::vector<std::int16_t> buzzBursts() {
    std::vector<std::int16_t> x(24000, 0);
    for (std::size_t i = 0; i < 9600; i++) x[i] = (i / 160) % 2 == 0 ? 10000 : -10000;
    return x;
}

} // namespace

// The session manager ends (its links go with it) and comes back, by SIGTERM or as a crash
// (SIGKILL), with the input a node of the server or a pipe source of the PulseAudio front end:
// the session says there is no microphone meanwhile and the voice comes back, without a
// reconnection. WirePlumber 0.4 started again after a SIGKILL waits for ever on a source the
// killed one had configured (fake_mic, the pipe source) and then links nothing; the session
// links its capture itself when it stays unlinked.
TEST_F(PwSession, TheSessionManagerGoneAndBackBringsTheVoiceBack) {
    struct Case {
        const char* what;
        int signal;
        bool pipe; // the input is a module-pipe-source (else the server's null-audio fake_mic)
    };
    for (const Case& c : {Case{"SIGTERM, fake_mic", SIGTERM, false}, Case{"SIGKILL, fake_mic", SIGKILL, false},
                          Case{"SIGKILL, pipe source", SIGKILL, true}}) {
        // Each on a fresh server: the session manager may still wait on fake_mic from before.
        std::string error;
        ASSERT_TRUE(gPw->killServer(error) && gPw->startServer(error)) << error;
        const int module = c.pipe ? gPw->makePipeMic("pipe_mic", buzzBursts(), error) : -1;
        ASSERT_TRUE(!c.pipe || module >= 0) << c.what << ": " << error;
        PwLiveSession session;
        CopyProcessor proc;
        Osp::Core::LiveSettings settings;
        settings.input = c.pipe ? "pipe_mic" : "fake_mic";
        ASSERT_TRUE(session.start(&proc, settings, error)) << c.what << ": " << error;
        pid_t play = c.pipe ? -1 : playBursts();
        EXPECT_TRUE(captureRuns(session, 10000)) << c.what << ": " << session.status().message;
        EXPECT_GT(levelThroughMicLinked(), 0.02) << c.what << ": before";
        ASSERT_TRUE(gPw->stopSessionManager(error, c.signal)) << error;
        EXPECT_TRUE(PrivatePipeWire::waitUntil(5000, [&] { return session.status().state == LiveState::NO_INPUT; }))
            << c.what;
        ASSERT_TRUE(gPw->startSessionManager(error)) << error;
        EXPECT_TRUE(captureRuns(session, 15000)) << c.what << ": " << session.status().message;
        EXPECT_TRUE(PrivatePipeWire::waitUntil(5000, micListed)) << c.what;
        if (!c.pipe) {
            // The link from the player may have gone with the session manager.
            PrivatePipeWire::finish(play, SIGTERM);
            play = playBursts();
        }
        EXPECT_GT(levelThroughMicLinked(), 0.02) << c.what << ": after";
        EXPECT_EQ(session.counters().reconnects, 0u) << c.what;
        session.stop();
        PrivatePipeWire::finish(play, SIGTERM);
        gPw->removePipeMic(module);
    }
    std::string error;
    ASSERT_TRUE(gPw->killServer(error) && gPw->startServer(error)) << error;
}

// Killed and started again while only the session's own microphone is there, the session
// manager still links applications to it: the microphone is not one of the sources a new
// WirePlumber waits on for ever.
TEST_F(PwSession, TheSessionManagerCrashedAndBackStillLinksApplicationsToTheMicrophone) {
    PwLiveSession session;
    CopyProcessor proc;
    Osp::Core::LiveSettings settings;
    std::string error;
    bool ok = false;
    PrivatePipeWire::run("pw-cli destroy fake_mic", &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(session.start(&proc, settings, error)) << error;
    ASSERT_TRUE(gPw->stopSessionManager(error, SIGKILL)) << error;
    ASSERT_TRUE(gPw->startSessionManager(error)) << error;
    pid_t rec = gPw->spawn(
        {"pw-record", "--target", "parlomat_mic", "--channels", "1", "-P", "{ node.name=app_rec }", "/dev/null"});
    EXPECT_TRUE(PrivatePipeWire::waitUntil(10000, [] {
        return PrivatePipeWire::run("pw-link -l").find("parlomat_mic:capture_MONO\n  |-> app_rec:input_MONO") !=
               std::string::npos;
    })) << PrivatePipeWire::run("pw-link -l");
    PrivatePipeWire::finish(rec, SIGINT);
    session.stop();
    ASSERT_TRUE(gPw->killServer(error) && gPw->startServer(error)) << error;
}

namespace {

// The output-direction latency (minNs and maxNs) of the port of that alias, as pw-dump shows it;
// {-1, -1} when the port or its latency is not there.
std::pair<long long, long long> portLatencyNs(const std::string& alias) {
    const std::string dump = PrivatePipeWire::run("pw-dump");
    const std::size_t at = dump.find("\"port.alias\": \"" + alias + "\"");
    if (at == std::string::npos) return {-1, -1};
    const std::size_t end = std::min(dump.find("\n  {\n", at), dump.size());
    const std::string obj = dump.substr(at, end - at);
    const std::size_t lat = obj.find("\"Latency\": [");
    const std::size_t out = lat == std::string::npos ? lat : obj.find("\"direction\": \"Output\"", lat);
    if (out == std::string::npos) return {-1, -1};
    const std::size_t lo = obj.find("\"minNs\": ", out), hi = obj.find("\"maxNs\": ", out);
    if (lo == std::string::npos || hi == std::string::npos) return {-1, -1};
    return {std::atoll(obj.c_str() + lo + 9), std::atoll(obj.c_str() + hi + 9)};
}

} // namespace

// The processor's latency is published on the microphone's port, and an application recording
// from it sees it on its own input port; a change of it (another effect) is published too.
TEST_F(PwSession, PublishesItsLatencyToTheApplicationsRecordingFromIt) {
    PwLiveSession session;
    CopyProcessor proc;
    proc.latency = 35.104167;
    Osp::Core::LiveSettings settings;
    settings.input = "fake_mic";
    std::string error;
    ASSERT_TRUE(session.start(&proc, settings, error)) << error;
    pid_t rec = gPw->spawn(
        {"pw-record", "--target", "parlomat_mic", "--channels", "1", "-P", "{ node.name=lat_rec }", "/dev/null"});
    for (double ms : {35.104167, 12.5, 0.0}) {
        proc.latency = ms;
        const long long ns = std::llround(ms * 1e6);
        const std::pair<long long, long long> want{ns, ns};
        EXPECT_TRUE(
            PrivatePipeWire::waitUntil(3000, [&] { return portLatencyNs("Parlomat microphone:capture_MONO") == want; }))
            << ms << " ms: " << portLatencyNs("Parlomat microphone:capture_MONO").first;
        EXPECT_TRUE(PrivatePipeWire::waitUntil(3000, [&] { return portLatencyNs("lat_rec:input_MONO") == want; }))
            << ms << " ms: " << portLatencyNs("lat_rec:input_MONO").first;
    }
    PrivatePipeWire::finish(rec, SIGINT);
    session.stop();
}

// Other clients change the quantum under the session, up and down, then let it go: No effect
// ends with nothing added, whatever the FIFO held on the way.
TEST_F(PwSession, AfterAnyQuantumChangeNoEffectAddsNothingAgain) {
    PwLiveSession session;
    LiveVoice voice;
    ASSERT_TRUE(voice.setEffect(FxTable::NO_EFFECT));
    livetest::Recording r = livetest::record(*gPw, session, voice, 256, gBursts, 0, [] {
        for (std::int32_t q : {64, 1024, 128, 512, 32, 256, 2048}) {
            PrivatePipeWire::forceQuantum(q);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        PrivatePipeWire::forceQuantum(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    });
    ASSERT_TRUE(r.error.empty()) << r.error;
    livetest::Recording last = tail(r, 1.2, 48000);
    ASSERT_GT(livetest::rms(last.heard), 0.05);
    double corr = 0;
    EXPECT_EQ(livetest::waveformLag(last.heard, last.sent, 4800, &corr), 0)
        << "buffered " << r.counters.bufferedFrames << ", dropped " << r.counters.droppedFrames;
    EXPECT_GT(corr, 0.9);
    EXPECT_EQ(r.counters.bufferedFrames, 0);
}

// A graph at 44,100 Hz: the streams run at its rate (no resampling on the way), the session says
// so, and No effect adds nothing.
TEST_F(PwSession, FollowsTheGraphsRate) {
    bool ok = false;
    PrivatePipeWire::run("pw-metadata -n settings 0 clock.force-rate 44100", &ok);
    ASSERT_TRUE(ok);
    PwLiveSession session;
    LiveVoice voice;
    ASSERT_TRUE(voice.setEffect(FxTable::NO_EFFECT));
    livetest::Recording r = livetest::record(*gPw, session, voice, 256, gBursts, 1.6, nullptr, 44100);
    PrivatePipeWire::run("pw-metadata -n settings 0 clock.force-rate 0");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.counters.rate, 44100);
    EXPECT_EQ(r.counters.quantum, 256);
    ASSERT_GT(livetest::rms(r.heard), 0.05);
    double corr = 0;
    EXPECT_EQ(livetest::waveformLag(r.heard, r.sent, 4410, &corr), 0);
    EXPECT_GT(corr, 0.9);
}

// The graph's rate changes while the session runs: the streams are made again at the new rate
// (the microphone keeps its name), and No effect still adds nothing.
TEST_F(PwSession, FollowsARateChangeWhileRunning) {
    PwLiveSession session;
    LiveVoice voice;
    ASSERT_TRUE(voice.setEffect(FxTable::NO_EFFECT));
    livetest::Recording r = livetest::record(*gPw, session, voice, 256, gBursts, 0, [&] {
        PrivatePipeWire::waitUntil(1000, [&] { return session.counters().frames > 0; });
        PrivatePipeWire::run("pw-metadata -n settings 0 clock.force-rate 44100");
        PrivatePipeWire::waitUntil(
            5000, [&] { return session.counters().rate == 44100 && session.status().state == LiveState::RUNNING; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    PrivatePipeWire::run("pw-metadata -n settings 0 clock.force-rate 0");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.counters.rate, 44100);
    EXPECT_EQ(r.counters.reconnects, 0u);
}

// One virtual microphone per user: a second session, in this process or in the tool, is turned
// away with the holder's process id; once the first stops, the second may start.
TEST_F(PwSession, ASecondLiveVoiceIsTurnedAway) {
    PwLiveSession first;
    CopyProcessor proc;
    Osp::Core::LiveSettings settings;
    std::string error;
    ASSERT_TRUE(first.start(&proc, settings, error)) << error;
    const std::string says = "Parlomat microphone is already in use by process " + std::to_string(getpid());

    PwLiveSession second;
    CopyProcessor other;
    EXPECT_FALSE(second.start(&other, settings, error));
    EXPECT_EQ(error, says);
    EXPECT_EQ(second.status().state, LiveState::FAILED);
    EXPECT_EQ(second.status().message, says);
    EXPECT_EQ(other.prepared, 0);

    ToolRun tool({"--seconds", "5"}, "second.log");
    EXPECT_EQ(tool.exitStatus(5000), 1) << tool.output();
    EXPECT_NE(tool.output().find(says), std::string::npos) << tool.output();
    const std::string list = PrivatePipeWire::run("pactl list short sources");
    std::size_t mics = 0;
    for (std::size_t at = list.find("parlomat_mic"); at != std::string::npos; at = list.find("parlomat_mic", at + 1))
        mics++;
    EXPECT_EQ(mics, 1u) << list;

    first.stop();
    EXPECT_TRUE(second.start(&other, settings, error)) << error;
    second.stop();
}

TEST_F(LiveTool, ListAndHelpFollowTheEffectTable) {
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
