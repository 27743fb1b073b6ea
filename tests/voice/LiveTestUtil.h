#pragma once
// Helpers of the live-effect tests: the recorded sentence as floats, streams fed in random
// blocks, pitch and level measures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace livetest {

// tests/data/speech-16k-mono.raw (16-bit little-endian, 16000 Hz) at full scale 1.0.
inline std::vector<float> speech16k() {
    std::vector<float> v;
    std::FILE* f = std::fopen(PARLOMAT_TEST_DATA "/speech-16k-mono.raw", "rb");
    if (!f) return v;
    unsigned char b[2];
    while (std::fread(b, 1, 2, f) == 2)
        v.push_back(static_cast<float>(static_cast<std::int16_t>(b[0] | (b[1] << 8))) / 32768.0f);
    std::fclose(f);
    return v;
}

// x scaled so that its largest magnitude is `peak`.
inline std::vector<float> normalised(std::vector<float> x, float peak) {
    float m = 0.0f;
    for (float v : x) m = std::max(m, std::fabs(v));
    for (float& v : x) v = v * (peak / m);
    return x;
}

// x at `factor` times the rate, by linear interpolation (good enough for a test input).
inline std::vector<float> upsampled(const std::vector<float>& x, int factor) {
    std::vector<float> y(x.size() * factor);
    for (size_t i = 0; i < y.size(); ++i) {
        size_t k = i / factor;
        float f = static_cast<float>(i % factor) / factor;
        float b = k + 1 < x.size() ? x[k + 1] : 0.0f;
        y[i] = x[k] + (b - x[k]) * f;
    }
    return y;
}

// Runs process(in, out, n) over the whole input in blocks of random length 1..maxBlock.
using Process = std::function<void(const float*, float*, std::int32_t)>;
inline std::vector<float> runBlocks(const Process& process, const std::vector<float>& in, std::int32_t maxBlock,
                                    std::uint32_t seed) {
    std::vector<float> out(in.size());
    size_t pos = 0;
    while (pos < in.size()) {
        seed = seed * 1664525u + 1013904223u;
        std::int32_t n = 1 + static_cast<std::int32_t>((seed >> 8) % static_cast<std::uint32_t>(maxBlock));
        n = static_cast<std::int32_t>(std::min<size_t>(n, in.size() - pos));
        process(in.data() + pos, out.data() + pos, n);
        pos += n;
    }
    return out;
}

// The same samples? Compared bit for bit (a NaN equals itself).
inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; });
}

// A buzz at f0 for seconds at rate: its first eight harmonics, falling as 1/k, at 0.2.
inline std::vector<float> buzz(double f0, double seconds, double rate) {
    std::vector<float> x(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < x.size(); i++) {
        double s = 0;
        for (int k = 1; k <= 8; k++) s += std::sin(2 * M_PI * f0 * k * static_cast<double>(i) / rate) / k;
        x[i] = static_cast<float>(0.2 * s);
    }
    return x;
}

// The pitch (Hz) of n samples of x from `from` at rate by their autocorrelation between fmin
// and fmax: the shortest lag whose normalised correlation comes within 10 % of the best (and
// above 0.3); 0 when none does.
inline double autocorrelationPitchHz(const std::vector<float>& x, std::size_t from, std::size_t n, int rate,
                                     double fmin, double fmax) {
    const auto minLag = static_cast<std::size_t>(rate / fmax), maxLag = static_cast<std::size_t>(rate / fmin);
    std::vector<double> r(maxLag + 1, 0.0);
    double best = 0;
    for (std::size_t lag = minLag; lag <= maxLag; lag++) {
        double s = 0, e0 = 0, e1 = 0;
        for (std::size_t i = from; i + lag < from + n; i++) {
            s += double(x[i]) * x[i + lag];
            e0 += double(x[i]) * x[i];
            e1 += double(x[i + lag]) * x[i + lag];
        }
        r[lag] = e0 > 0 && e1 > 0 ? s / std::sqrt(e0 * e1) : 0;
        best = std::max(best, r[lag]);
    }
    for (std::size_t lag = minLag; lag <= maxLag; lag++)
        if (r[lag] >= 0.9 * best && r[lag] > 0.3) return static_cast<double>(rate) / lag;
    return 0;
}

// Deterministic white noise in [-amp, amp].
inline std::vector<float> noise(size_t n, float amp, std::uint32_t seed = 7) {
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = amp * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

// The lag (0..maxLag samples) at which y best matches x, by cross-correlation.
inline int bestLag(const std::vector<float>& x, const std::vector<float>& y, int maxLag) {
    int best = 0;
    double bestC = -1e300;
    for (int lag = 0; lag <= maxLag; ++lag) {
        double c = 0;
        for (size_t i = 0; i + lag < y.size() && i < x.size(); ++i) c += static_cast<double>(x[i]) * y[i + lag];
        if (c > bestC) {
            bestC = c;
            best = lag;
        }
    }
    return best;
}

// The fundamental frequency of a frame by YIN (cumulative mean normalised difference, first
// dip below 0.15), 0 when the frame is not clearly periodic.
inline double yinF0(const float* x, int n, double rate, double fmin, double fmax) {
    const int tauMax = static_cast<int>(rate / fmin), tauMin = static_cast<int>(rate / fmax);
    const int w = n - tauMax - 1;
    if (w < 32) return 0.0;
    std::vector<double> d(tauMax + 2, 0.0);
    for (int tau = 1; tau <= tauMax + 1; ++tau) {
        double s = 0;
        for (int i = 0; i < w; ++i) {
            double e = static_cast<double>(x[i]) - x[i + tau];
            s += e * e;
        }
        d[tau] = s;
    }
    double running = 0;
    std::vector<double> cm(tauMax + 2, 1.0);
    for (int tau = 1; tau <= tauMax + 1; ++tau) {
        running += d[tau];
        cm[tau] = running > 0 ? d[tau] * tau / running : 1.0;
    }
    for (int tau = std::max(tauMin, 2); tau <= tauMax; ++tau) {
        if (cm[tau] < 0.15) {
            while (tau + 1 <= tauMax && cm[tau + 1] < cm[tau]) ++tau;
            // Parabolic refinement of the dip.
            double a = cm[tau - 1], b = cm[tau], c = cm[tau + 1];
            double den = a - 2 * b + c;
            double shift = den != 0 ? 0.5 * (a - c) / den : 0.0;
            return rate / (tau + shift);
        }
    }
    return 0.0;
}

// The fundamental of every 40 ms frame (10 ms apart) loud enough to be voiced, 0 elsewhere.
inline std::vector<double> pitchTrack(const std::vector<float>& x, double rate, double fmin, double fmax) {
    const int n = static_cast<int>(rate * 0.04), hop = static_cast<int>(rate * 0.01);
    std::vector<double> f;
    for (size_t p = 0; p + n <= x.size(); p += hop) {
        double e = 0;
        for (int i = 0; i < n; ++i) e += static_cast<double>(x[p + i]) * x[p + i];
        f.push_back(std::sqrt(e / n) > 0.02 ? yinF0(x.data() + p, n, rate, fmin, fmax) : 0.0);
    }
    return f;
}

inline double median(std::vector<double> v) {
    v.erase(std::remove(v.begin(), v.end(), 0.0), v.end());
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The mean lag of b's onsets behind a's, in milliseconds, for every onset of a after 50 ms of
// digital silence: between where each signal's mean magnitude over the last millisecond first
// reaches half its level in sound. Measured on both sides, so that an onset that starts soft
// (a resampler's pre-ringing ahead of it) counts from its rise, not from its first faint sample.
inline double onsetLagMs(const std::vector<float>& a, const std::vector<float>& b, std::int32_t rate) {
    const size_t win = static_cast<size_t>(rate / 1000);
    struct Envelope {
        std::vector<double> e;
        double threshold = 0;
        // The first index from t on where the envelope reaches its threshold, or e.size().
        size_t rise(size_t t) const {
            while (t < e.size() && e[t] < threshold) ++t;
            return t;
        }
    };
    auto envelope = [win](const std::vector<float>& x) {
        Envelope r;
        r.e.assign(x.size(), 0.0);
        double run = 0, top = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            run += std::fabs(x[i]) - (i >= win ? std::fabs(x[i - win]) : 0.0f);
            r.e[i] = run / static_cast<double>(win);
            top = std::max(top, r.e[i]);
        }
        double level = 0;
        size_t loud = 0;
        for (double v : r.e)
            if (v > 0.1 * top) {
                level += v;
                ++loud;
            }
        r.threshold = loud ? 0.5 * level / static_cast<double>(loud) : 1.0;
        return r;
    };
    const Envelope ea = envelope(a), eb = envelope(b);
    double sum = 0;
    int onsets = 0;
    size_t quiet = 0;
    for (size_t t = 0; t < a.size(); ++t) {
        if (a[t] == 0.0f) {
            ++quiet;
            continue;
        }
        if (quiet >= static_cast<size_t>(rate / 20)) {
            const size_t ia = ea.rise(t), ib = eb.rise(t);
            if (ia == ea.e.size() || ib == eb.e.size()) break;
            sum += static_cast<double>(ib) - static_cast<double>(ia);
            ++onsets;
        }
        quiet = 0;
    }
    return onsets ? 1000.0 * sum / onsets / rate : -1.0;
}

} // namespace livetest
