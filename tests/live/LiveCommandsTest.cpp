// The commands of the running Parlomat on the session bus, as a desktop shortcut runs them:
// parlomat-live takes the name, and `parlomat --effect NAME`, `--toggle-mute`, `--play-into-mic
// FILE` change what the virtual microphone carries; with nothing running each says so and exits 1.
// In the program's private session (PrivatePipeWire).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "LiveMeasure.h"
#include "PrivatePipeWire.h"
#include "dbus/BusClient.h"
#include "dbus/BusCommand.h"
#include "support/TestSound.h"
#include "voice/LiveTestUtil.h"

using livetest::PrivatePipeWire;

extern PrivatePipeWire* gPw;

namespace {

constexpr int RATE = 48000;

// x (full scale at 1) as the application's 16-bit mono WAV file at rate.
void writeWav(const std::string& path, const std::vector<float>& x, std::uint32_t rate) {
    std::vector<short> samples(x.size());
    for (std::size_t i = 0; i < x.size(); i++) samples[i] = static_cast<short>(std::lround(x[i] * 32767.0f));
    std::ofstream(path, std::ios::binary) << testsound::canonicalWav(rate, samples);
}

// A buzz: harmonics of f0 falling as 1/k.
std::vector<float> buzz(double f0, double seconds, std::int32_t rate) {
    std::vector<float> x(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < x.size(); i++) {
        double v = 0;
        for (int k = 1; k * f0 < 4000; k++) v += std::sin(2 * M_PI * k * f0 * i / rate) / k;
        x[i] = static_cast<float>(0.15 * v);
    }
    return x;
}

// A take: a tone gliding from 300 to 900 Hz and back, in syllables, at 16 kHz.
std::vector<float> takeSignal(double seconds) {
    std::vector<float> x(static_cast<std::size_t>(seconds * 16000));
    double phase = 0;
    for (std::size_t i = 0; i < x.size(); i++) {
        const double t = i / 16000.0;
        phase += (600 + 300 * std::sin(2 * M_PI * 0.8 * t)) / 16000.0;
        x[i] = static_cast<float>(0.4 * (0.5 + 0.5 * std::sin(2 * M_PI * 3 * t)) * std::sin(2 * M_PI * phase));
    }
    return x;
}

// `parlomat ARGS` with its exit status and everything it wrote.
int parlomat(const std::string& args, std::string& out) {
    std::FILE* p = popen((std::string(PARLOMAT_BIN) + " " + args + " 2>&1").c_str(), "r");
    if (p == nullptr) return -1;
    out.clear();
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<float> toFloat(const std::string& raw) {
    std::vector<float> x(raw.size() / 2);
    for (std::size_t i = 0; i < x.size(); i++)
        x[i] = static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                                            static_cast<std::uint8_t>(raw[2 * i + 1]) << 8)) /
               32768.0f;
    return x;
}

// seconds of the virtual microphone at 48 kHz, as an application records it.
std::vector<float> recordMic(double seconds) {
    char cmd[256];
    std::snprintf(cmd, sizeof cmd,
                  "timeout %.2f parecord --device=parlomat_mic --raw --format=s16le --rate=%d --channels=1 "
                  "--latency-msec=20",
                  seconds, RATE);
    return toFloat(PrivatePipeWire::run(cmd));
}

// The pitch of x (Hz) by its autocorrelation between 60 and 400 Hz: the shortest lag that comes
// within 10 % of the best.
double pitchHz(const std::vector<float>& x) {
    if (x.size() < 4 * static_cast<std::size_t>(RATE / 60)) return 0;
    return livetest::autocorrelationPitchHz(x, 0, x.size(), RATE, 60, 400);
}

// The best normalised correlation of heard with sent (both at 48 kHz) at the lags around where
// heard starts to sound.
double bestCorrelation(const std::vector<float>& heard, const std::vector<float>& sent) {
    std::size_t onset = 0;
    while (onset < heard.size() && std::fabs(heard[onset]) < 1e-3f) onset++;
    double best = 0, es = 0;
    for (float v : sent) es += double(v) * v;
    const std::size_t from = onset > 480 ? onset - 480 : 0;
    for (std::size_t lag = from; lag <= onset + 480 && lag + sent.size() <= heard.size(); lag++) {
        double s = 0, eh = 0;
        for (std::size_t i = 0; i < sent.size(); i++) {
            s += double(heard[lag + i]) * sent[i];
            eh += double(heard[lag + i]) * heard[lag + i];
        }
        if (eh > 0) best = std::max(best, s / std::sqrt(eh * es));
    }
    return best;
}

// A property of the running Parlomat as text ("7", "true"), "" when it cannot be read.
std::string busProperty(const char* name) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return "";
    sd_bus_error e = SD_BUS_ERROR_NULL;
    std::string out;
    if (std::string(name) == "NaturalVoice") {
        int v = 0;
        if (sd_bus_get_property_trivial(bus, Osp::Dbus::BUS_NAME, Osp::Dbus::OBJECT_PATH, Osp::Dbus::INTERFACE, name,
                                        &e, 'b', &v) >= 0)
            out = v ? "true" : "false";
    } else {
        std::int32_t v = 0;
        if (sd_bus_get_property_trivial(bus, Osp::Dbus::BUS_NAME, Osp::Dbus::OBJECT_PATH, Osp::Dbus::INTERFACE, name,
                                        &e, 'i', &v) >= 0)
            out = std::to_string(v);
    }
    sd_bus_error_free(&e);
    sd_bus_flush_close_unref(bus);
    return out;
}

class LiveCommands : public ::testing::Test {
protected:
    // The program's private session, started by the first test that needs it (the environment
    // of PwLiveSessionTest.cpp ends it).
    void SetUp() override {
        std::string error;
        if (!PrivatePipeWire::startOnce(gPw, error)) FAIL() << error;
    }
    void TearDown() override {
        if (live > 0) PrivatePipeWire::finish(live, SIGTERM, 2000);
        if (source > 0) PrivatePipeWire::finish(source, SIGTERM, 1000);
    }
    // parlomat-live with args on the fake microphone, once it takes commands.
    void startLive(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {PARLOMAT_LIVE_BIN, "--input", "fake_mic"};
        argv.insert(argv.end(), args.begin(), args.end());
        live = gPw->spawn(argv);
        ASSERT_GT(live, 0);
        ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, [] { return Osp::Dbus::BusClient::running(); }))
            << "parlomat-live took no commands";
        ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, [] { return PrivatePipeWire::pulseHasSource("parlomat_mic"); }));
    }
    void playIntoFakeMic(const std::vector<float>& x) {
        const std::string file = gPw->folder() + "/source.wav";
        writeWav(file, x, RATE);
        source = gPw->spawn({"pw-play", "--target", "0", "-P", "{ node.name=cmdsource }", file});
        ASSERT_TRUE(PrivatePipeWire::link("cmdsource:output_MONO", "fake_mic:input_MONO"));
    }
    pid_t live = -1;
    pid_t source = -1;
};

} // namespace

TEST_F(LiveCommands, EffectAndMuteSwitchTheRunningVoice) {
    playIntoFakeMic(buzz(150, 30, RATE));
    startLive({"--effect", "robot"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double robot = pitchHz(recordMic(0.6));
    EXPECT_NEAR(robot, 89, 6) << "Robot's monotone";

    std::string out;
    ASSERT_EQ(parlomat("--effect high-pitch", out), 0) << out;
    EXPECT_NE(out.find("High pitch"), std::string::npos) << out;
    // Recorded from 200 ms after the command's exit on: the voice at 1.8 times the buzz.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double high = pitchHz(recordMic(0.6));
    EXPECT_NEAR(high, 150 * 1.8, 12);
    std::printf("measured: Robot %.1f Hz, then High pitch %.1f Hz\n", robot, high);

    ASSERT_EQ(parlomat("--toggle-mute", out), 0) << out;
    EXPECT_NE(out.find("muted"), std::string::npos) << out;
    std::vector<float> muted = recordMic(0.6);
    ASSERT_GT(muted.size(), static_cast<std::size_t>(RATE / 4));
    // The end of the recording: the first few blocks may still be on their way.
    EXPECT_EQ(livetest::rms(std::vector<float>(muted.end() - RATE / 4, muted.end())), 0.0);
    ASSERT_EQ(parlomat("--toggle-mute", out), 0) << out;
    EXPECT_GT(livetest::rms(recordMic(0.6)), 0.02);

    // Stepping goes over the effects that cannot be live: from High pitch back to Robot (past
    // Backwards) and on to Low pitch (past nothing), and a bad name is refused with its reason.
    ASSERT_EQ(parlomat("--previous-effect", out), 0) << out;
    EXPECT_NE(out.find("Robot"), std::string::npos) << out;
    ASSERT_EQ(parlomat("--next-effect", out), 0) << out;
    ASSERT_EQ(parlomat("--next-effect", out), 0) << out;
    EXPECT_NE(out.find("Low pitch"), std::string::npos) << out;
    struct Refused {
        const char* args;
        const char* says;
    } refused[] = {{"--effect backwards", "Backwards is not available live"},
                   {"--effect rapper", "unknown effect: rapper"},
                   {"--play-into-mic /nowhere/take.wav", "take.wav"}};
    for (const Refused& r : refused) {
        EXPECT_EQ(parlomat(r.args, out), 1) << r.args << ": " << out;
        EXPECT_NE(out.find(r.says), std::string::npos) << r.args << ": " << out;
    }
}

TEST_F(LiveCommands, PlayIntoMicPutsTheTakeIntoTheMicrophone) {
    startLive({"--effect", "no-effect"}); // the fake microphone is silent
    const std::vector<float> take = takeSignal(1.5);
    const std::string file = gPw->folder() + "/take.wav";
    writeWav(file, take, 16000);

    std::vector<float> heard;
    std::thread rec([&] { heard = recordMic(3.0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    std::string out;
    EXPECT_EQ(parlomat("--play-into-mic " + file, out), 0) << out;
    rec.join();
    // The take as the microphone's rate has it (every third sample of a 48 kHz version).
    std::vector<float> sent(take.size() * 3);
    for (std::size_t i = 0; i < sent.size(); i++) {
        const double at = i / 3.0;
        const std::size_t k = static_cast<std::size_t>(at);
        const double f = at - k;
        sent[i] = static_cast<float>(take[k] + (k + 1 < take.size() ? take[k + 1] - take[k] : 0) * f);
    }
    ASSERT_GT(heard.size(), sent.size());
    const double corr = bestCorrelation(heard, sent);
    EXPECT_GT(corr, 0.9);
    std::printf("measured: correlation of the microphone with the take %.3f\n", corr);

    // Stop while it plays: the microphone is silent again.
    EXPECT_EQ(parlomat("--play-into-mic " + file, out), 0) << out;
    EXPECT_EQ(parlomat("--stop-playing", out), 0) << out;
    std::vector<float> after = recordMic(0.5);
    ASSERT_GT(after.size(), static_cast<std::size_t>(RATE / 4));
    EXPECT_EQ(livetest::rms(std::vector<float>(after.end() - RATE / 4, after.end())), 0.0);
}

TEST_F(LiveCommands, WithNothingRunningEachCommandSaysSoAndExits1) {
    ASSERT_FALSE(Osp::Dbus::BusClient::running());
    for (const char* args : {"--effect robot", "--next-effect", "--previous-effect", "--mute", "--unmute",
                             "--toggle-mute", "--play-into-mic take.wav", "--stop-playing"}) {
        std::string out;
        EXPECT_EQ(parlomat(args, out), 1) << args;
        EXPECT_EQ(out, "parlomat: Parlomat is not running\n") << args;
    }
}

// The application takes the commands too: a file handed to it by a second `parlomat FILE`
// becomes its recording (the first start's language list and splash pass by script), and on its
// Live screen the effect and the mute follow the commands.
TEST_F(LiveCommands, TheApplicationTakesAFileAndTheLiveCommands) {
    const std::string home = gPw->folder() + "/apphome";
    const std::string script = gPw->folder() + "/app.txt";
    std::ofstream(script) << "tap 120 153\ntap 120 153\nwait 4000\nwait 12000\nquit\nwait 500\nkey lsk\n";
    const std::string take = gPw->folder() + "/handed.wav";
    writeWav(take, takeSignal(2.0), 16000);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    pid_t app = gPw->spawn({PARLOMAT_BIN, "--home", home, "--script", script});
    ASSERT_GT(app, 0);
    ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, [] { return Osp::Dbus::BusClient::running(); }));
    std::string out;
    // Not on the Live screen: the live commands say so.
    EXPECT_EQ(parlomat("--mute", out), 1) << out;
    EXPECT_NE(out.find("the live voice is not running"), std::string::npos) << out;
    // The file goes to the running application (the first instance holds the data folder's lock;
    // the second never gets that far).
    std::this_thread::sleep_for(std::chrono::milliseconds(4500)); // past the splash
    EXPECT_EQ(parlomat(take, out), 0) << out;
    EXPECT_NE(out.find("handed.wav"), std::string::npos) << out;
    EXPECT_TRUE(
        PrivatePipeWire::waitUntil(5000, [&] { return std::ifstream(home + "/Parlomat/PlmLastRec.wav").good(); }));
    EXPECT_EQ(parlomat("/nowhere/missing.wav", out), 1) << out;
    EXPECT_NE(out.find("missing.wav"), std::string::npos) << out;
    PrivatePipeWire::finish(app, SIGTERM, 3000);

    // parlomat --live: the effect and the mute by command.
    std::ofstream(script) << "wait 15000\n";
    app = gPw->spawn({PARLOMAT_BIN, "--home", home, "--script", script, "--live", "--effect", "robot"});
    ASSERT_GT(app, 0);
    ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, [] { return PrivatePipeWire::pulseHasSource("parlomat_mic"); }));
    EXPECT_EQ(parlomat("--effect high-pitch", out), 0) << out;
    EXPECT_EQ(parlomat("--next-effect", out), 0) << out;
    EXPECT_NE(out.find("Low pitch"), std::string::npos) << out;
    EXPECT_EQ(parlomat("--effect backwards", out), 1) << out;
    EXPECT_EQ(parlomat("--mute", out), 0) << out;
    EXPECT_NE(out.find("muted"), std::string::npos) << out;
    std::vector<float> muted = recordMic(0.6);
    ASSERT_GT(muted.size(), static_cast<std::size_t>(RATE / 4));
    EXPECT_EQ(livetest::rms(std::vector<float>(muted.end() - RATE / 4, muted.end())), 0.0);
    PrivatePipeWire::finish(app, SIGTERM, 3000);
}

TEST_F(LiveCommands, TheAmountGivenToParlomatLiveStaysWithItsEffect) {
    // Refused before anything starts: an amount the effect does not take, or no amount at all.
    struct Refused {
        const char* args;
        const char* says;
    } refused[] = {{"--semitones 3 --effect low-pitch", "--semitones: low-pitch takes -12 to -1, not 3"},
                   {"--effect high-pitch --semitones -1", "--semitones: high-pitch takes 1 to 12, not -1"},
                   {"--effect robot --semitones 2", "--semitones: robot has no amount"},
                   {"--semitones 2", "--semitones: no-effect has no amount"},
                   {"--effect high-pitch --semitones 13", "not a whole number of semitones from -12 to 12: '13'"},
                   {"--effect high-pitch --semitones 1.5", "not a whole number of semitones"},
                   {"--effect high-pitch --semitones", "--semitones needs a value"}};
    for (const Refused& r : refused) {
        std::FILE* p = popen((std::string(PARLOMAT_LIVE_BIN) + " " + r.args + " 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        const int status = pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), 2) << r.args << ": " << out;
        EXPECT_NE(out.find(r.says), std::string::npos) << r.args << ": " << out;
    }
    EXPECT_FALSE(PrivatePipeWire::pulseHasSource("parlomat_mic"));

    // High pitch 7 semitones up on a buzz at 150 Hz; switched away by a command and back, it
    // keeps its amount, and Low pitch has its designed x 0.75.
    playIntoFakeMic(buzz(150, 30, RATE));
    startLive({"--effect", "high-pitch", "--semitones", "7"});
    const double up = 150 * std::pow(2.0, 7 / 12.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(pitchHz(recordMic(0.6)), up, 8);
    // The bus says the current effect's amount and the Natural switch.
    EXPECT_EQ(busProperty("Semitones"), "7");
    EXPECT_EQ(busProperty("NaturalVoice"), "false");
    std::string out;
    ASSERT_EQ(parlomat("--effect low-pitch", out), 0) << out;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NEAR(pitchHz(recordMic(0.6)), 150 * 0.75, 5);
    EXPECT_EQ(busProperty("Semitones"), "0");
    ASSERT_EQ(parlomat("--effect high-pitch", out), 0) << out;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NEAR(pitchHz(recordMic(0.6)), up, 8);
    EXPECT_EQ(busProperty("Semitones"), "7");
}

TEST_F(LiveCommands, ThePageKeysTuneTheApplicationsLiveVoice) {
    // parlomat --live on High pitch: four Page Downs from the designed x 1.8 step to +10, +9,
    // +8 and +7 semitones, which the microphone carries and the settings keep. (The keys come
    // 6 s after the start: past the splash's 3 s, on the Live screen.)
    const std::string home = gPw->folder() + "/pagehome";
    std::filesystem::create_directories(home);
    std::ofstream(home + "/settings") << "lang=0\n";
    const std::string script = gPw->folder() + "/page.txt";
    std::ofstream(script) << "wait 6000\npress PageDown\nwait 100\npress PageDown\nwait 100\npress PageDown\n"
                             "wait 100\npress PageDown\nwait 15000\n";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    playIntoFakeMic(buzz(150, 30, RATE));
    pid_t app = gPw->spawn({PARLOMAT_BIN, "--home", home, "--script", script, "--live", "--effect", "high-pitch"});
    ASSERT_GT(app, 0);
    ASSERT_TRUE(PrivatePipeWire::waitUntil(5000, [] { return PrivatePipeWire::pulseHasSource("parlomat_mic"); }));
    auto settings = [&] {
        std::ifstream in(home + "/settings");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(PrivatePipeWire::waitUntil(15000, [&] {
        return settings().find("high_pitch_semitones=7") != std::string::npos;
    })) << settings();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(pitchHz(recordMic(0.6)), 150 * std::pow(2.0, 7 / 12.0), 8);
    EXPECT_EQ(busProperty("Semitones"), "7");
    EXPECT_EQ(busProperty("NaturalVoice"), "false");
    PrivatePipeWire::finish(app, SIGTERM, 3000);
}
