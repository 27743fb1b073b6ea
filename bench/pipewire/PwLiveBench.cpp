// The live voice in a private headless PipeWire session (tests/live/PrivatePipeWire.h), beside the
// floor (pw-loopback: the graph's own capture-to-source path) and what a simple program gets
// (SDL2 through PulseAudio: a capture callback feeding a playback callback).
//   build/bench/bench/pipewire/bench_pwlive [SECONDS]
//   build/bench/bench/pipewire/bench_pwlive soak [SECONDS]   Robot at quanta 64, 128, 256 (default 60 s each)
//   build/bench/bench/pipewire/bench_pwlive onsets [SECONDS]   every effect's onset lag (default 10 s a cell)
// Prints two Markdown tables:
//   - per live effect at quantum 256, a SECONDS-long run (default 20) on looped speech: CPU of
//     the process as a percentage of one core, the longest capture callback against the period,
//     and the glitch counters; pw-loopback's CPU beside it;
//   - the added latency per effect and quantum, beside what --stats reports (No effect and pw-loopback by cross-correlation
//     of the waveforms, the effects by envelope), and SDL2's at buffers of the same sizes.

#include <SDL.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LiveMeasure.h"
#include "LiveTestUtil.h"
#include "PrivatePipeWire.h"
#include "pipewire/PwLiveSession.h"
#include "pipewire/SampleFifo.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"

using livetest::PrivatePipeWire;

namespace {

// The order here is the row order of the tables. The loops that use this list build a new
// LiveVoice for each cell or run, so no effect inherits another's state.
const std::int32_t kEffects[] = {FxTable::NO_EFFECT, FxTable::ROBOT, FxTable::HIGH_PITCH,
                                 FxTable::LOW_PITCH, FxTable::DRUNK, FxTable::INTONATION_FLIP};
// At 48 kHz these are periods of about 1.33, 2.67, 5.33 and 21.33 ms. The same numbers serve as
// SDL2's buffer sizes, so the columns of the latency table line up. soak() has a shorter list of
// its own.
const std::int32_t kQuanta[] = {64, 128, 256, 1024};

// User plus system time of this whole process, threads included. Spawned players and recorders are
// separate processes and do not count. Callers take the difference of two readings, so what was
// spent before the first one drops out.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// utime + stime of another process, in seconds.
double cpuOf(pid_t pid) {
    // Linux only: the kernel gives the process's figures as one line of fields separated by
    // spaces. If the file cannot be read the string stays empty and the result is 0.
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Field 2 is the program's name in parentheses and may itself hold spaces or a ')'. Splitting
    // the line from the start could miscount, so the search goes from the end to the last ')'.
    std::size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    // Skips the ')' and the space after it, so the first field read below is number 3. Counting
    // from 3 keeps i equal to the field's number in the proc documentation: 14 is user time and 15
    // system time.
    std::istringstream in(s.substr(close + 2));
    std::string field;
    double ut = 0, st = 0;
    for (int i = 3; i <= 15 && in >> field; i++) {
        if (i == 14) ut = std::stod(field);
        if (i == 15) st = std::stod(field);
    }
    // Both fields are in clock ticks. With 100 ticks per second, 180 + 70 ticks give 2.5 s, and
    // one tick is the finest step the figure can show.
    return (ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The test sentence as a 16 kHz WAV file, repeated to at least seconds.
void writeSpeech(const std::string& path, double seconds) {
    std::vector<short> one;
    // The file is read as bare 16-bit samples, low byte first, with no header to skip. Putting the
    // two bytes together by hand gives the same result on a machine of either byte order.
    std::FILE* f = std::fopen(BENCH_SPEECH16K, "rb");
    unsigned char b[2];
    while (f != nullptr && std::fread(b, 1, 2, f) == 2) one.push_back(static_cast<short>(b[0] | (b[1] << 8)));
    if (f != nullptr) std::fclose(f);
    // Without at least one sample the loop that fills the output would never end. A missing or
    // empty file therefore becomes one second of silence, and the run goes on.
    if (one.empty()) one.assign(16000, 0);
    std::vector<short> all;
    while (all.size() < static_cast<std::size_t>(seconds * 16000)) all.insert(all.end(), one.begin(), one.end());
    // Only whole copies of the sentence are added, so the file may be longer than asked: a 3 s
    // sentence and 22 s wanted give 8 copies, 24 s.
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    if (out == nullptr) return;
    sf_writef_short(out, all.data(), static_cast<sf_count_t>(all.size()));
    sf_close(out);
}

// Waveform correlation needs an output that is still the same wave as the input; an effect that
// reshapes the voice leaves only the loudness contour to compare. The waveform lag comes in
// samples and is divided by 48 per ms, so 480 samples are 10 ms and the recording must be at 48
// kHz. The 9600 passed here is 200 ms, the same figure the envelope call gets. The correlation
// value is not used.
double latencyMs(const livetest::Recording& r, bool waveform) {
    double corr = 0;
    if (waveform) return livetest::waveformLag(r.heard, r.sent, 9600, &corr) / 48.0;
    return livetest::envelopeLagMs(r.heard, r.sent, 200, &corr);
}

// pw-loopback from the fake microphone to a source node; its latency at quantum q.
double loopbackLatency(PrivatePipeWire& pw, std::int32_t q, const std::string& bursts, double* cpuPct, double seconds) {
    // Forced before the nodes are created, so the loopback, recorder and player all start on a
    // graph that already has the quantum under test.
    PrivatePipeWire::forceQuantum(q);
    const std::string lat = std::to_string(q);
    pid_t loop = pw.spawn({"pw-loopback", "--channels", "1", "--latency", lat, "--capture-props",
                           "{ target.object=fake_mic node.name=loop_in audio.position=[MONO] }", "--playback-props",
                           "{ media.class=Audio/Source node.name=loop_out audio.position=[MONO] }"});
    // The links below name the loopback's port, so its source has to be there first. The wait ends
    // after 2 s at the latest, and its result is not checked.
    PrivatePipeWire::waitUntil(2000, [] { return PrivatePipeWire::pulseHasSource("loop_out"); });
    const std::string file = pw.folder() + "/loop.wav";
    // One recorder takes both sides as two channels of one stream. Their time base is then the
    // same, and neither the moment the recorder starts nor its own delay enters the difference.
    // Target 0 keeps it from being linked automatically; the two links below choose its inputs.
    pid_t rec = pw.spawn({"pw-record", "--target", "0", "--latency", lat, "--rate", "48000", "--channels", "2",
                          "--format", "f32", "-P", "{ node.name=meas }", file});
    PrivatePipeWire::link("fake_mic:capture_MONO", "meas:input_FL");
    PrivatePipeWire::link("loop_out:capture_MONO", "meas:input_FR");
    pid_t play = pw.spawn({"pw-play", "--target", "0", "--latency", lat, "-P", "{ node.name=bursts }", bursts});
    PrivatePipeWire::link("bursts:output_MONO", "fake_mic:input_MONO");
    // Read after the loopback is up and linked, so its start-up cost is left out.
    const double c0 = cpuOf(loop);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Divides by the time that really passed, since a sleep may last longer than asked. For
    // example, 0.05 s of CPU in 2.5 s is 2 %.
    if (cpuPct != nullptr)
        *cpuPct =
            100.0 * (cpuOf(loop) - c0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    PrivatePipeWire::finish(play, SIGTERM);
    // The recorder is ended before its file is opened below.
    PrivatePipeWire::finish(rec, SIGINT);
    PrivatePipeWire::finish(loop, SIGTERM);
    // Zero lifts the forced quantum, so it does not carry over into the next measurement.
    PrivatePipeWire::forceQuantum(0);
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    // -1 stands for no measurement; the latency table would show it as -1.00.
    if (f == nullptr) return -1;
    livetest::Recording r;
    std::vector<float> both(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(f, both.data(), info.frames);
    sf_close(f);
    // The frames are interleaved: left is the fake microphone, right the loopback's output. In a
    // Recording, heard is therefore what went into the path and sent what came out of it.
    for (std::size_t i = 0; i + 1 < both.size(); i += 2) {
        r.heard.push_back(both[i]);
        r.sent.push_back(both[i + 1]);
    }
    return latencyMs(r, true);
}

// SDL2's capture and playback devices (PulseAudio driver) joined by a FIFO; the playback node is
// recorded beside the fake microphone. Its latency with buffers of `samples` frames.
double sdlLatency(PrivatePipeWire& pw, int samples, const std::string& bursts, double* cpuPct) {
    // Both callbacks reach the FIFO through userdata from SDL's audio threads, so it must outlive
    // the two devices. They are closed before the function returns.
    Osp::Pipewire::SampleFifo fifo(1 << 16);
    // SDL picks its audio driver while the subsystem starts, so the variable has to be set before
    // SDL_InitSubSystem.
    SDL_setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "sdlloop");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(samples);
    want.userdata = &fifo;
    // SDL gives the length in bytes. One mono float is 4 bytes, so a buffer of 256 frames arrives
    // as 1024 bytes and is written as 256 samples.
    want.callback = [](void* u, Uint8* data, int len) {
        static_cast<Osp::Pipewire::SampleFifo*>(u)->write(reinterpret_cast<const float*>(data),
                                                          static_cast<std::uint32_t>(len / 4));
    };
    SDL_AudioSpec have{};
    SDL_AudioDeviceID cap = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    // The same spec is used again with only the callback changed, so both devices ask for the same
    // rate, format and buffer size. The capture device was opened with the first callback and
    // keeps it.
    want.callback = [](void* u, Uint8* data, int len) {
        auto* fifoP = static_cast<Osp::Pipewire::SampleFifo*>(u);
        float* out = reinterpret_cast<float*>(data);
        const std::uint32_t n = static_cast<std::uint32_t>(len / 4);
        const std::uint32_t got = fifoP->read(out, n);
        // When the FIFO holds less than was asked, the rest must be silenced, as SDL plays the
        // whole buffer: with 200 samples for 256 frames, the last 56 become zero.
        for (std::uint32_t i = got; i < n; i++) out[i] = 0;
    };
    SDL_AudioDeviceID play = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    double ms = -1;
    if (cap != 0 && play != 0) {
        // SDL opens devices paused; no sound moves until these two calls.
        SDL_PauseAudioDevice(cap, 0);
        SDL_PauseAudioDevice(play, 0);
        const std::string file = pw.folder() + "/sdl.wav";
        pid_t rec = pw.spawn({"pw-record", "--target", "0", "--rate", "48000", "--channels", "2", "--format", "f32",
                              "-P", "{ node.name=meas }", file});
        PrivatePipeWire::link("fake_mic:capture_MONO", "meas:input_FL");
        // The playback stream's node is named after the application by the PulseAudio front end.
        std::string ports = PrivatePipeWire::run("pw-link -o");
        // If several ports match, the last one listed is used. If none does, the right channel is
        // left unlinked.
        std::string port;
        std::istringstream lines(ports);
        for (std::string l; std::getline(lines, l);)
            if (l.find("sdlloop") != std::string::npos || l.find("SDL") != std::string::npos) port = l;
        if (!port.empty()) PrivatePipeWire::link(port, "meas:input_FR");
        pid_t burst = pw.spawn({"pw-play", "--target", "0", "-P", "{ node.name=bursts }", bursts});
        PrivatePipeWire::link("bursts:output_MONO", "fake_mic:input_MONO");
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        if (cpuPct != nullptr)
            *cpuPct = 100.0 * (cpuSeconds() - c0) /
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        PrivatePipeWire::finish(burst, SIGTERM);
        PrivatePipeWire::finish(rec, SIGINT);
        SF_INFO info{};
        if (SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info)) {
            livetest::Recording r;
            std::vector<float> both(static_cast<std::size_t>(info.frames) * 2);
            sf_readf_float(f, both.data(), info.frames);
            sf_close(f);
            for (std::size_t i = 0; i + 1 < both.size(); i += 2) {
                r.heard.push_back(both[i]);
                r.sent.push_back(both[i + 1]);
            }
            // Without a playback port the right channel holds no output to compare, so the result
            // stays -1 instead of a lag computed from silence.
            if (!port.empty()) ms = latencyMs(r, true);
        }
    }
    // Reached also when only one of the devices opened. Closing them ends the callbacks while the
    // FIFO still exists.
    if (cap != 0) SDL_CloseAudioDevice(cap);
    if (play != 0) SDL_CloseAudioDevice(play);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return ms;
}

} // namespace

// Robot on looped speech for seconds at each quantum: the glitch counters.
int soak(PrivatePipeWire& pw, double seconds) {
    const std::string speech = pw.folder() + "/speech.wav";
    // Two seconds more than the run, so the speech does not end while the counters are still being
    // watched.
    writeSpeech(speech, seconds + 2);
    std::printf("Robot on speech, %.0f s per quantum:\n\n", seconds);
    std::printf("| Quantum | frames | input missing | output starved | overruns | longest callback |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|\n");
    for (std::int32_t q : {64, 128, 256}) {
        // A new session and voice for each quantum keep one row's counters and effect state out of
        // the next.
        Osp::Pipewire::PwLiveSession session;
        LiveVoice voice;
        voice.setEffect(FxTable::ROBOT);
        PrivatePipeWire::forceQuantum(q);
        Osp::Core::LiveSettings settings;
        settings.input = "fake_mic";
        // The quantum is forced on the graph and also requested by the session.
        settings.quantum = q;
        std::string error;
        if (!session.start(&voice, settings, error)) {
            std::fprintf(stderr, "bench_pwlive: %s\n", error.c_str());
            return 1;
        }
        pid_t play = pw.spawn({"pw-play", "--target", "0", "-P", "{ node.name=speech }", speech});
        PrivatePipeWire::link("speech:output_MONO", "fake_mic:input_MONO");
        // Gives the virtual microphone a reader for the length of the run; the recorded sound is
        // thrown away.
        pid_t rec = pw.spawn({"pw-record", "--target", "parlomat_mic", "/dev/null"});
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // Read while the session is still running, so that stopping it cannot add to the figures.
        Osp::Core::LiveCounters c = session.counters();
        // The session was given the voice's address, and the voice, declared later, is destroyed
        // first. The session must therefore be stopped before the block ends.
        session.stop();
        PrivatePipeWire::finish(rec, SIGINT);
        PrivatePipeWire::finish(play, SIGTERM);
        PrivatePipeWire::forceQuantum(0);
        std::printf("| %d | %llu | %llu | %llu | %llu | %d us |\n", q, static_cast<unsigned long long>(c.frames),
                    static_cast<unsigned long long>(c.inputMissing), static_cast<unsigned long long>(c.outputStarved),
                    static_cast<unsigned long long>(c.fifoOverruns), c.longestCallbackUs);
        std::fflush(stdout);
    }
    return 0;
}

// The lag of every live effect's onsets after silence (livetest::onsetLagMs: between where each
// side's mean magnitude over 1 ms first reaches half its level in sound, averaged over the
// bursts), measured outside, beside what --stats reports; at 48 kHz at every quantum and on a
// graph forced to 44.1 kHz at 256.
int onsets(PrivatePipeWire& pw, double seconds) {
    const std::string bursts = pw.folder() + "/bursts.wav";
    livetest::writeBursts(bursts, seconds + 1.0, 7);
    struct Cell {
        std::int32_t quantum, rate;
    };
    std::vector<Cell> cells;
    for (std::int32_t q : kQuanta) cells.push_back({q, 48000});
    // Makes five columns: the four quanta at 48 kHz, then 256 at 44.1 kHz. At the default 10 s a
    // cell, six effects take at least five minutes.
    cells.push_back({256, 44100});
    std::printf("Onset lag in ms, measured / reported by --stats, %.0f s of bursts each:\n\n| Effect |", seconds);
    for (const Cell& c : cells) std::printf(" %d at %.1f kHz |", c.quantum, c.rate / 1000.0);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < cells.size(); i++) std::printf("---:|");
    std::printf("\n");
    for (std::int32_t fx : kEffects) {
        std::printf("| %s |", FxTable::englishName(fx));
        for (const Cell& c : cells) {
            Osp::Pipewire::PwLiveSession session;
            LiveVoice voice;
            voice.setEffect(fx);
            // The rate is forced before the session starts and lifted straight after the
            // recording, ahead of the error checks, so a failed cell cannot leave the next one at
            // 44.1 kHz.
            if (c.rate != 48000)
                PrivatePipeWire::run("pw-metadata -n settings 0 clock.force-rate " + std::to_string(c.rate));
            livetest::Recording r = livetest::record(pw, session, voice, c.quantum, bursts, seconds, nullptr, c.rate);
            if (c.rate != 48000) PrivatePipeWire::run("pw-metadata -n settings 0 clock.force-rate 0");
            // A graph that did not take the forced rate would give a believable number under the
            // wrong heading, so the cell shows the rate it ran at instead.
            if (r.error.empty() && r.counters.rate != c.rate)
                r.error = "ran at " + std::to_string(r.counters.rate) + " Hz";
            if (!r.error.empty()) {
                std::printf(" (%s) |", r.error.c_str());
                continue;
            }
            // Frames waiting in the FIFO as time: 256 at 48000 Hz are 5.33 ms. A rate of 0 gives 0
            // rather than a division by zero.
            const double fifoMs = r.counters.rate > 0 ? 1000.0 * r.counters.bufferedFrames / r.counters.rate : 0.0;
            std::printf(" %.2f / %.2f |", livetest::onsetLagMs(r.heard, r.sent, c.rate), voice.latencyMs() + fifoMs);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}

int main(int argc, char** argv) {
    const bool soaking = argc > 1 && std::string(argv[1]) == "soak";
    const bool onsetsOnly = argc > 1 && std::string(argv[1]) == "onsets";
    // The seconds move one place along after a mode word: "soak 30" reads argv[2], a plain "30"
    // reads argv[1]. Text that is not a number becomes 0 through atof.
    const char* secondsArg = soaking || onsetsOnly ? (argc > 2 ? argv[2] : nullptr) : (argc > 1 ? argv[1] : nullptr);
    const double seconds = secondsArg != nullptr ? std::atof(secondsArg) : soaking ? 60.0 : onsetsOnly ? 10.0 : 20.0;
    PrivatePipeWire pw;
    std::string error;
    if (!pw.start(error)) {
        std::fprintf(stderr, "bench_pwlive: %s\n", error.c_str());
        return 1;
    }
    if (soaking) return soak(pw, seconds);
    if (onsetsOnly) return onsets(pw, seconds);
    const std::string bursts = pw.folder() + "/bursts.wav";
    // Six seconds cover the longest run that plays this file, the 3 s one in sdlLatency.
    livetest::writeBursts(bursts, 6.0, 7);
    const std::string speech = pw.folder() + "/speech.wav";
    writeSpeech(speech, seconds + 2);

    std::printf("CPU and glitches at quantum 256, %.0f s of speech each (period 5333 us):\n\n", seconds);
    std::printf("| Path | CPU of a core | longest callback | input missing | output starved | overruns |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    for (std::int32_t fx : kEffects) {
        Osp::Pipewire::PwLiveSession session;
        LiveVoice voice;
        voice.setEffect(fx);
        PrivatePipeWire::forceQuantum(256);
        Osp::Core::LiveSettings settings;
        settings.input = "fake_mic";
        if (!session.start(&voice, settings, error)) {
            std::fprintf(stderr, "bench_pwlive: %s\n", error.c_str());
            return 1;
        }
        pid_t play = pw.spawn({"pw-play", "--target", "0", "-P", "{ node.name=speech }", speech});
        PrivatePipeWire::link("speech:output_MONO", "fake_mic:input_MONO");
        // Taken after the session has started and the player is linked, so neither is charged to
        // the effect. The reading covers the whole process, including this thread, which sleeps
        // through the run.
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double cpu =
            100.0 * (cpuSeconds() - c0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Osp::Core::LiveCounters c = session.counters();
        session.stop();
        PrivatePipeWire::finish(play, SIGTERM);
        PrivatePipeWire::forceQuantum(0);
        std::printf("| parlomat %s | %.2f %% | %d us | %llu | %llu | %llu |\n", FxTable::englishName(fx), cpu,
                    c.longestCallbackUs, static_cast<unsigned long long>(c.inputMissing),
                    static_cast<unsigned long long>(c.outputStarved), static_cast<unsigned long long>(c.fifoOverruns));
        std::fflush(stdout);
    }
    double loopCpu = 0;
    // Called here for the CPU figure alone: it plays the speech in place of the bursts, as the
    // effects' rows do, and the latency it returns is dropped.
    loopbackLatency(pw, 256, speech, &loopCpu, seconds);
    std::printf("| pw-loopback | %.2f %% | | | | |\n", loopCpu);
    double sdlCpu = 0;
    // Also for the CPU figure alone, but on the bursts and for the fixed 3 s of sdlLatency,
    // whatever number of seconds was asked for.
    sdlLatency(pw, 256, bursts, &sdlCpu);
    std::printf("| SDL2 capture to playback (256-frame buffers) | %.2f %% | | | | |\n\n", sdlCpu);

    std::printf(
        "Added latency in ms, measured / reported by --stats (forced quantum, or SDL2's buffer size):\n\n| Path |");
    for (std::int32_t q : kQuanta) std::printf(" %d |", q);
    std::printf("\n|---|");
    for (std::size_t i = 0; i < std::size(kQuanta); i++) std::printf("---:|");
    std::printf("\n");
    for (std::int32_t fx : kEffects) {
        std::printf("| parlomat %s |", FxTable::englishName(fx));
        for (std::int32_t q : kQuanta) {
            Osp::Pipewire::PwLiveSession session;
            LiveVoice voice;
            voice.setEffect(fx);
            livetest::Recording r = livetest::record(pw, session, voice, q, bursts, 2.5);
            if (!r.error.empty()) {
                // The reason takes the cell's place, so the columns after it stay aligned and the
                // run continues.
                std::printf(" (%s) |", r.error.c_str());
                continue;
            }
            // Measured outside, and what --stats reports (the voice's latency and the FIFO's).
            const double fifoMs = r.counters.rate > 0 ? 1000.0 * r.counters.bufferedFrames / r.counters.rate : 0.0;
            // No effect is compared by waveform, the other effects by envelope. The second number
            // adds the voice's own latency to the FIFO's, and is read after the recording, while
            // the voice still exists.
            std::printf(" %.2f / %.2f |", latencyMs(r, fx == FxTable::NO_EFFECT), voice.latencyMs() + fifoMs);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::printf("| pw-loopback |");
    // Each call starts and ends its own pw-loopback, in the order of the heading's columns.
    for (std::int32_t q : kQuanta) std::printf(" %.2f |", loopbackLatency(pw, q, bursts, nullptr, 2.5));
    std::printf("\n| SDL2 capture to playback |");
    for (std::int32_t q : kQuanta) std::printf(" %.2f |", sdlLatency(pw, q, bursts, nullptr));
    std::printf("\n");
    return 0;
}
