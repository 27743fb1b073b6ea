// "Hear myself" at its level, in the private PipeWire session with the real PipeWire live session:
// what the user hears (the output port of the stream parlomat_monitor) is what the virtual
// microphone carries (parlomat_mic), times the level; and a take played into the microphone is
// heard there too. Both ports are recorded by one two-channel recorder in the same graph cycles.
#include <gtest/gtest.h>

#include <signal.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "LiveMeasure.h"
#include "PrivatePipeWire.h"
#include "pipewire/PwLiveSession.h"
#include "voice/LiveVoice.h"

using livetest::PrivatePipeWire;
using Osp::Pipewire::PwLiveSession;

extern PrivatePipeWire* gPw;

namespace {

constexpr int RATE = 48000;

void writeFloatWav(const std::string& path, const std::vector<float>& x) {
    SF_INFO info{};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path;
    sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
    sf_close(f);
}

// What the microphone sent (left) and what the user heard (right), after the first skipMs.
struct Heard {
    std::vector<float> sent, heard;
};

class MonitorGain : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!PrivatePipeWire::startOnce(gPw, error)) FAIL() << error;
        settings.input = "fake_mic";
        ASSERT_TRUE(session.start(&voice, settings, error)) << error;
        ASSERT_TRUE(session.setMonitor(true));
        ASSERT_TRUE(PrivatePipeWire::waitUntil(2000, [] {
            return PrivatePipeWire::run("pw-link -o").find("parlomat_monitor:output_FL") != std::string::npos;
        })) << PrivatePipeWire::run("pw-link -o");
    }
    void TearDown() override {
        if (source > 0) PrivatePipeWire::finish(source, SIGTERM);
        session.stop();
        voice.collect();
    }

    // A steady tone played into the fake microphone until the test ends.
    void playTone() {
        std::vector<float> tone(static_cast<std::size_t>(RATE) * 30);
        for (std::size_t i = 0; i < tone.size(); i++)
            tone[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / RATE));
        const std::string file = gPw->folder() + "/tone.wav";
        writeFloatWav(file, tone);
        source = gPw->spawn({"pw-play", "--target", "0", "-P", "{ node.name=monitortone }", file});
        ASSERT_TRUE(PrivatePipeWire::link("monitortone:output_MONO", "fake_mic:input_MONO"));
    }

    // Both ports for seconds, the first skipMs left out (the links being made, the previous level
    // leaving the monitor's buffer).
    Heard record(double seconds, int skipMs = 300) {
        Heard h;
        const std::string file = gPw->folder() + "/monitor.wav";
        std::remove(file.c_str());
        pid_t rec = gPw->spawn({"pw-record", "--target", "0", "--rate", std::to_string(RATE), "--channels", "2",
                                "--format", "f32", "-P", "{ node.name=monitormeas }", file});
        const bool linked = PrivatePipeWire::link("parlomat_mic:capture_MONO", "monitormeas:input_FL") &&
                            PrivatePipeWire::link("parlomat_monitor:output_FL", "monitormeas:input_FR");
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        PrivatePipeWire::finish(rec, SIGINT);
        EXPECT_TRUE(linked) << PrivatePipeWire::run("pw-link -io");
        SF_INFO info{};
        SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
        EXPECT_NE(f, nullptr) << "no recording";
        if (f == nullptr) return h;
        EXPECT_EQ(info.channels, 2);
        std::vector<float> both(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
        sf_readf_float(f, both.data(), info.frames);
        sf_close(f);
        const std::size_t skip = static_cast<std::size_t>(skipMs) * RATE / 1000;
        for (std::size_t i = skip * 2; info.channels == 2 && i + 1 < both.size(); i += 2) {
            h.sent.push_back(both[i]);
            h.heard.push_back(both[i + 1]);
        }
        return h;
    }

    // The median over 20 ms blocks of the heard RMS over the sent RMS, of the blocks where the
    // microphone carries something (-1 when none does). Blocks, not the whole: a cycle that one
    // side lost does not move the figure.
    static double levelRatio(const Heard& h) {
        const std::size_t block = RATE / 50;
        std::vector<double> ratios;
        for (std::size_t at = 0; at + block <= std::min(h.sent.size(), h.heard.size()); at += block) {
            const std::vector<float> s(h.sent.begin() + static_cast<std::ptrdiff_t>(at),
                                       h.sent.begin() + static_cast<std::ptrdiff_t>(at + block));
            const std::vector<float> m(h.heard.begin() + static_cast<std::ptrdiff_t>(at),
                                       h.heard.begin() + static_cast<std::ptrdiff_t>(at + block));
            const double rs = livetest::rms(s);
            if (rs > 0.01) ratios.push_back(livetest::rms(m) / rs);
        }
        if (ratios.empty()) return -1;
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
        return ratios[ratios.size() / 2];
    }

    PwLiveSession session;
    LiveVoice voice; // No effect: the microphone carries the input itself
    Osp::Core::LiveSettings settings;
    pid_t source = -1;
};

// The voice: 100 %, 50 %, 30 % and 0 % of what the microphone carries, in that order and back up
// (the level changes while the session runs).
TEST_F(MonitorGain, TheMonitorCarriesTheVoiceAtTheSetLevel) {
    playTone();
    for (float level : {1.0f, 0.5f, 0.3f, 0.0f, 0.7f}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        session.setMonitorLevel(level);
        EXPECT_FLOAT_EQ(session.monitorLevel(), level);
        const Heard h = record(1.2);
        ASSERT_GT(h.sent.size(), static_cast<std::size_t>(RATE / 2));
        EXPECT_GT(livetest::rms(h.sent), 0.15); // the tone's 0.21 arrives
        EXPECT_NEAR(levelRatio(h), level, 0.01);
        if (level == 0.0f) {
            float peak = 0;
            for (float v : h.heard) peak = std::max(peak, std::fabs(v));
            EXPECT_EQ(peak, 0.0f); // silence, not a whisper
        }
    }
    EXPECT_EQ(session.counters().fifoOverruns, 0u);
}

// A take played into the microphone, over a silent input: the user hears it at the level too.
TEST_F(MonitorGain, ATakePlayedIntoTheMicrophoneIsHeardThere) {
    // Two seconds of noise bursts (50 ms, gaps of 80 to 200 ms), 16-bit at the graph's rate.
    std::vector<std::int16_t> take(static_cast<std::size_t>(RATE) * 2, 0);
    std::mt19937 rng(27);
    std::uniform_int_distribution<int> noise(-8000, 8000), gapMs(80, 200);
    for (std::size_t at = 0; at < take.size(); at += RATE / 20 + static_cast<std::size_t>(gapMs(rng) * RATE / 1000))
        for (std::size_t i = at; i < std::min(take.size(), at + RATE / 20); i++)
            take[i] = static_cast<std::int16_t>(noise(rng));
    std::vector<float> takeF(take.size());
    for (std::size_t i = 0; i < take.size(); i++) takeF[i] = static_cast<float>(take[i]) / 32768.0f;

    for (float level : {1.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        session.setMonitorLevel(level);
        ASSERT_TRUE(voice.playTake(take.data(), static_cast<std::int32_t>(take.size()), RATE));
        const Heard h = record(1.5, 0);
        voice.stopTake();
        ASSERT_TRUE(PrivatePipeWire::waitUntil(1000, [&] { return !voice.takePlaying(); }));
        voice.collect();
        EXPECT_GT(livetest::rms(h.heard), 0.01 * level);
        EXPECT_NEAR(levelRatio(h), level, 0.01);
        // It is the take: its bursts found in what the user hears.
        double corr = 0;
        livetest::waveformLag(h.heard, takeF, RATE, &corr);
        EXPECT_GT(corr, 0.9);
    }
}

} // namespace
