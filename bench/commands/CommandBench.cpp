// How long a keyboard shortcut takes to change the voice: parlomat-live runs Robot on a 150 Hz
// buzz in a private headless PipeWire session (tests/live/PrivatePipeWire.h), and
// `parlomat --effect high-pitch` / `--effect robot` switch it back and forth ROUNDS times (default
// 20). A recorder reads the virtual microphone as a call application does (parecord, 10 ms
// latency asked); each block is stamped when it arrives. For each switch the figure is the time
// from the command's exit to the arrival of the first 40 ms whose pitch is the new effect's
// (89 Hz for Robot's monotone, 270 Hz for High pitch), and beside it how long the command itself
// ran (start to exit). The same for --toggle-mute (to 10 ms of exact silence), which needs no new
// effect chain: what is left there is the way from the command to the recorder.
//   build/bench/bench/commands/bench_commands [ROUNDS]
// Prints a Markdown table (median, 90th percentile, worst).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LiveTestUtil.h"
#include "PrivatePipeWire.h"
#include "dbus/BusClient.h"

extern char** environ;

using livetest::PrivatePipeWire;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int RATE = 48000;
constexpr int WINDOW = RATE / 25; // 40 ms
constexpr int STEP = RATE / 200;  // 5 ms

void writeBuzz(const std::string& path, double seconds) {
    std::vector<std::int16_t> x(static_cast<std::size_t>(seconds * RATE));
    for (std::size_t i = 0; i < x.size(); i++) {
        double v = 0;
        for (int k = 1; k * 150 < 4000; k++) v += std::sin(2 * M_PI * k * 150.0 * i / RATE) / k;
        x[i] = static_cast<std::int16_t>(std::lround(0.15 * v * 32767));
    }
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + 2 * x.size());
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(RATE);
    u32(2 * RATE);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(2 * x.size());
    f.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(2 * x.size()));
}

double pitchHz(const std::vector<float>& x, std::size_t from) {
    return livetest::autocorrelationPitchHz(x, from, WINDOW, RATE, 80, 400);
}

// The microphone as it arrives: samples, and the arrival time of each block's last sample.
struct Recorder {
    std::mutex m;
    std::vector<float> samples;
    std::vector<std::pair<std::size_t, Clock::time_point>> stamps; // (end index, arrival)
    std::atomic<bool> quit{false};
    std::FILE* pipe = nullptr;
    pid_t pid = -1;
    std::thread t;

    void start() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        const char* args[] = {"parecord",     "--device=parlomat_mic", "--raw", "--format=s16le", "--rate=48000",
                              "--channels=1", "--latency-msec=10",     nullptr};
        posix_spawnp(&pid, "parecord", &fa, nullptr, const_cast<char* const*>(args), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        pipe = ::fdopen(fds[0], "r");
        t = std::thread([this] {
            std::int16_t block[240];
            while (!quit.load()) {
                const std::size_t n = std::fread(block, 2, 240, pipe);
                if (n == 0) break;
                const Clock::time_point now = Clock::now();
                std::lock_guard<std::mutex> lock(m);
                for (std::size_t i = 0; i < n; i++) samples.push_back(block[i] / 32768.0f);
                stamps.emplace_back(samples.size(), now);
            }
        });
    }
    void stop() {
        quit.store(true);
        if (pid > 0) PrivatePipeWire::finish(pid, SIGINT, 1000);
        t.join();
        std::fclose(pipe);
    }
    // When sample i arrived.
    Clock::time_point arrival(std::size_t i) {
        auto it = std::lower_bound(
            stamps.begin(), stamps.end(), i + 1,
            [](const std::pair<std::size_t, Clock::time_point>& s, std::size_t v) { return s.first < v; });
        return it == stamps.end() ? stamps.back().second : it->second;
    }
    // The index of the first sample that arrived after t.
    std::size_t indexAfter(Clock::time_point t) {
        for (const auto& s : stamps)
            if (s.second >= t) return s.first > 240 ? s.first - 240 : 0;
        return samples.size();
    }
};

// Runs parlomat with one or two arguments (b empty: one); the time it took and when it exited.
double command(const std::string& a, const std::string& b, Clock::time_point& exited) {
    const char* argv[] = {PARLOMAT_BIN, a.c_str(), b.empty() ? nullptr : b.c_str(), nullptr};
    const Clock::time_point t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, PARLOMAT_BIN, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    exited = Clock::now();
    return std::chrono::duration<double, std::milli>(exited - t0).count();
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void row(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return;
    std::printf("| %s | %.1f | %.1f | %.1f |\n", what, v[v.size() / 2], v[v.size() * 9 / 10], v.back());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    PrivatePipeWire pw;
    std::string error;
    if (!pw.start(error)) {
        std::fprintf(stderr, "bench_commands: %s\n", error.c_str());
        return 1;
    }
    const std::string buzz = pw.folder() + "/buzz.wav";
    writeBuzz(buzz, 10.0 + rounds * 1.5);
    pid_t source = pw.spawn({"pw-play", "--target", "0", "-P", "{ node.name=buzz }", buzz});
    PrivatePipeWire::link("buzz:output_MONO", "fake_mic:input_MONO");
    pid_t live = pw.spawn({PARLOMAT_LIVE_BIN, "--effect", "robot", "--input", "fake_mic"});
    if (!PrivatePipeWire::waitUntil(5000, [] { return Osp::Dbus::BusClient::running(); }) ||
        !PrivatePipeWire::waitUntil(5000, [] { return PrivatePipeWire::pulseHasSource("parlomat_mic"); })) {
        std::fprintf(stderr, "bench_commands: parlomat-live did not start\n");
        return 1;
    }
    Recorder rec;
    rec.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::vector<double> toVoice, commandMs;
    int missed = 0;
    for (int i = 0; i < rounds; i++) {
        const bool high = i % 2 == 0;
        Clock::time_point exited;
        commandMs.push_back(command("--effect", high ? "high-pitch" : "robot", exited));
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        std::lock_guard<std::mutex> lock(rec.m);
        const double want = high ? 270.0 : 89.0;
        bool found = false;
        for (std::size_t at = rec.indexAfter(exited - std::chrono::milliseconds(100)); at + WINDOW < rec.samples.size();
             at += STEP) {
            const double p = pitchHz(rec.samples, at);
            if (std::fabs(p - want) < want * 0.08) {
                toVoice.push_back(ms(rec.arrival(at + WINDOW - 1) - exited));
                found = true;
                break;
            }
        }
        missed += found ? 0 : 1;
    }
    // The mute needs no new chain: what is left is the way from the command to the recorder.
    std::vector<double> toSilence;
    for (int i = 0; i < rounds / 2; i++) {
        Clock::time_point exited;
        command("--toggle-mute", "", exited); // muted
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        {
            std::lock_guard<std::mutex> lock(rec.m);
            std::size_t run = 0;
            for (std::size_t at = rec.indexAfter(exited - std::chrono::milliseconds(100)); at < rec.samples.size();
                 at++) {
                run = rec.samples[at] == 0.0f ? run + 1 : 0;
                if (run == static_cast<std::size_t>(RATE / 100)) { // 10 ms of exact silence
                    toSilence.push_back(ms(rec.arrival(at) - exited));
                    break;
                }
            }
        }
        command("--toggle-mute", "", exited); // back
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    rec.stop();
    PrivatePipeWire::finish(live, SIGTERM, 2000);
    PrivatePipeWire::finish(source, SIGTERM, 1000);
    std::printf("| %d switches Robot <-> High pitch, quantum 256 | median ms | 90th percentile ms | worst ms |\n",
                rounds);
    std::printf("|---|---|---|---|\n");
    row("command's exit to the new voice's first 40 ms at the recorder", toVoice);
    row("command's exit to 10 ms of silence after --toggle-mute", toSilence);
    row("the command itself (start to exit)", commandMs);
    if (missed > 0) std::printf("(%d switches not found in the recording)\n", missed);
    return 0;
}
