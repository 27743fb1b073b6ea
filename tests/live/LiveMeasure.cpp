/*
 * Makes a burst signal, sends it through a running session in a hand-wired graph, and works out
 * the session's delay from the two recorded channels. writeBursts makes the file that record
 * plays; record returns the channels as separate sample vectors, which the lag functions then
 * compare. Both lag functions share one correlation search, run on block envelopes and, for the
 * exact figure, on the raw samples. Wiring and file trouble in record ends up in the error field,
 * to be read before the samples are used.
 */
#include "LiveMeasure.h"

#include <signal.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace livetest {

void writeBursts(const std::string& path, double seconds, std::uint32_t seed) {
    const int rate = 48000;
    std::vector<float> x(static_cast<std::size_t>(seconds * rate), 0.0f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.4f, 0.4f);
    // Random lengths and gaps keep the pattern from repeating, so the correlation has one clear
    // peak instead of one per period.
    std::uniform_int_distribution<int> burstMs(30, 60), gapMs(80, 200);
    std::size_t at = static_cast<std::size_t>(rate / 10);
    while (at < x.size()) {
        // Milliseconds times rate over 1000 gives samples: a 30 ms burst is 1440 of them, a 60 ms
        // one 2880.
        std::size_t len = static_cast<std::size_t>(burstMs(rng) * rate / 1000);
        for (std::size_t i = 0; i < len && at + i < x.size(); i++) x[at + i] = noise(rng);
        at += len + static_cast<std::size_t>(gapMs(rng) * rate / 1000);
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return;
    sf_writef_float(f, x.data(), static_cast<sf_count_t>(x.size()));
    sf_close(f);
}

Recording record(PrivatePipeWire& pw, Osp::Core::LiveSession& session, Osp::Core::LiveProcessor& processor,
                 std::int32_t quantum, const std::string& bursts, double seconds, const std::function<void()>& during,
                 std::int32_t rate) {
    Recording r;
    PrivatePipeWire::forceQuantum(quantum);
    Osp::Core::LiveSettings settings;
    settings.input = "fake_mic";
    settings.quantum = quantum;
    if (!session.start(&processor, settings, r.error)) return r;
    const std::string file = pw.folder() + "/both.wav";
    const std::string lat = std::to_string(quantum);
    // Target 0 keeps the session manager from linking the stream by itself; the links are made by
    // name below.
    pid_t rec = pw.spawn({"pw-record", "--target", "0", "--latency", lat, "--rate", std::to_string(rate), "--channels",
                          "2", "--format", "f32", "-P", "{ node.name=meas }", file});
    bool linked = PrivatePipeWire::link("fake_mic:capture_MONO", "meas:input_FL") &&
                  PrivatePipeWire::link("parlomat_mic:capture_MONO", "meas:input_FR");
    pid_t play = pw.spawn({"pw-play", "--target", "0", "--latency", lat, "-P", "{ node.name=bursts }", bursts});
    // Linked last, so both recorder channels are connected before the first burst reaches the
    // microphone.
    linked = linked && PrivatePipeWire::link("bursts:output_MONO", "fake_mic:input_MONO");
    if (during)
        during();
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    PrivatePipeWire::finish(play, SIGTERM);
    // SIGINT lets pw-record finish its file, and finish waits for the exit, so the file can be
    // read below.
    PrivatePipeWire::finish(rec, SIGINT);
    r.counters = session.counters();
    session.stop();
    PrivatePipeWire::forceQuantum(0);
    // Reported only now, so that a wiring failure still ends both streams, stops the session and
    // lifts the forced quantum.
    if (!linked) {
        r.error = "the measurement could not be wired (pw-link)";
        return r;
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (f == nullptr || info.channels != 2) {
        r.error = "no two-channel recording";
        if (f) sf_close(f);
        return r;
    }
    std::vector<float> both(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(f, both.data(), info.frames);
    sf_close(f);
    // Frames are interleaved: even indexes hold the left channel, odd ones the right.
    for (std::size_t i = 0; i + 1 < both.size(); i += 2) {
        r.heard.push_back(both[i]);
        r.sent.push_back(both[i + 1]);
    }
    return r;
}

double rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(s / static_cast<double>(x.size()));
}

namespace {

// Mean absolute value per block of `block` samples, the mean removed.
std::vector<double> envelope(const std::vector<float>& x, std::size_t block) {
    // Integer division drops an incomplete last block: 100 samples in blocks of 48 give 2 values.
    std::vector<double> e(x.size() / block);
    for (std::size_t i = 0; i < e.size(); i++) {
        double s = 0;
        for (std::size_t k = 0; k < block; k++) s += std::fabs(x[i * block + k]);
        e[i] = s / static_cast<double>(block);
    }
    double mean = 0;
    for (double v : e) mean += v;
    mean /= e.empty() ? 1.0 : static_cast<double>(e.size());
    // Envelope values are never negative, so with the mean left in, unrelated signals would
    // correlate highly at every lag.
    for (double& v : e) v -= mean;
    return e;
}

// The lag (0..maxLag) of b behind a with the largest normalised correlation.
template <typename T>
std::int32_t bestLag(const std::vector<T>& a, const std::vector<T>& b, std::int32_t lo, std::int32_t hi, double* corr) {
    const std::int32_t n = static_cast<std::int32_t>(std::min(a.size(), b.size()));
    std::int32_t best = lo;
    double bestC = -2;
    for (std::int32_t lag = std::max(lo, 0); lag <= hi; lag++) {
        double ab = 0, aa = 0, bb = 0;
        for (std::int32_t i = 0; i + lag < n; i++) {
            const double x = a[static_cast<std::size_t>(i)], y = b[static_cast<std::size_t>(i + lag)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        // Normalised over the overlapping part alone, so a long lag with fewer pairs is not
        // penalised. A silent side counts as 0 instead of dividing by zero.
        const double c = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
        // Strictly greater, so the smallest lag wins a tie.
        if (c > bestC) {
            bestC = c;
            best = lag;
        }
    }
    if (corr) *corr = bestC;
    return best;
}

} // namespace

std::int32_t waveformLag(const std::vector<float>& heard, const std::vector<float>& sent, std::int32_t maxLag,
                         double* corr) {
    const std::size_t block = 48;
    std::int32_t coarse =
        bestLag(envelope(heard, block), envelope(sent, block), 0, maxLag / static_cast<std::int32_t>(block), nullptr);
    // The envelope lag is exact only to about a block, so the samples are searched two blocks
    // either way: a coarse lag of 10 gives 480 and a search from 384 to 576. That is at most 193
    // lags at full resolution, where each lag runs over the whole overlap.
    const std::int32_t c = coarse * static_cast<std::int32_t>(block);
    return bestLag(heard, sent, std::max(0, c - 2 * static_cast<std::int32_t>(block)),
                   std::min(maxLag, c + 2 * static_cast<std::int32_t>(block)), corr);
}

double envelopeLagMs(const std::vector<float>& heard, const std::vector<float>& sent, double maxMs, double* corr) {
    // 48 samples are 1 ms at 48 kHz, so a lag counted in blocks is already in milliseconds; this
    // holds for recordings at that rate.
    return bestLag(envelope(heard, 48), envelope(sent, 48), 0, static_cast<std::int32_t>(maxMs), corr);
}

} // namespace livetest
