// quality_measure: how a pitch-shifted recording compares with its input, for bench/quality.sh.
//
//   quality_measure IN.wav OUT.wav FACTOR
//
// Both files 16-bit mono PCM WAV at one rate. Prints one line of figures:
//   pitch_median_cents  the median over frames voiced in both of 1200 log2(f_out / (f_in FACTOR))
//   pitch_iqr_cents     its spread: the interquartile range
//   frames              how many frames the pitch figures rest on
//   env_dist_db         the median over those frames of the RMS difference of the two cepstral
//                       envelopes over 100..5000 Hz (each in dB, the mean level taken out)
//   env_warp            the frequency scaling of the input's envelope that best matches the
//                       output's over 300..4000 Hz (1: the formants stayed; FACTOR: they moved
//                       with the pitch), the median over the frames: what an F2 ratio measures
//   hf4_db, hf8_db      the output's share of energy above 4 and 8 kHz against the input's (dB)
//   lag_ms              the output's time offset against the input that the figures above are
//                       taken at: the one of -60..60 ms (5 ms steps) with the smallest pitch
//                       spread (a granular shifter's output leads its input by part of a grain;
//                       a phase vocoder's delay is taken out by the tool itself)
// Pitch: normalised autocorrelation over 60..500 Hz on 40 ms frames every 5 ms (taken down to
// about 16 kHz by means of samples), voiced where the peak passes 0.7, refined by a parabola.
// Envelopes: 2048 x rate / 48000 rounded to a power of two points, Hann window, real cepstrum
// liftered below 1.5 ms.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool readWav(const char* path, std::vector<double>& x, int& rate) {
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), {});
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
    auto le32 = [&](std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
    };
    auto le16 = [&](std::size_t at) { return b[at] | b[at + 1] << 8; };
    int channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::uint32_t size = le32(at + 4);
        if (!std::memcmp(b.data() + at, "fmt ", 4)) {
            channels = le16(at + 10);
            rate = static_cast<int>(le32(at + 12));
            bits = le16(at + 22);
        } else if (!std::memcmp(b.data() + at, "data", 4)) {
            if (channels != 1 || bits != 16) return false;
            std::size_t n = std::min<std::size_t>(size, b.size() - at - 8) / 2;
            x.resize(n);
            for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<std::int16_t>(le16(at + 8 + 2 * i));
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * M_PI / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t j = 0; j < len / 2; ++j) {
                auto u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// f0 of the frame of x at centre (0: unvoiced).
double pitchAt(const std::vector<double>& d, int rate, std::size_t centre) {
    const int len = rate * 40 / 1000, lo = rate / 500, hi = rate / 60;
    if (centre < static_cast<std::size_t>(len / 2) || centre + len / 2 + hi + 2 >= d.size()) return 0;
    const std::size_t from = centre - len / 2;
    std::vector<double> r(hi + 2);
    double e0 = 0;
    for (int i = 0; i < len; ++i) e0 += d[from + i] * d[from + i];
    if (e0 < 1e3 * len) return 0; // silence
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double s = 0, e1 = 0;
        for (int i = 0; i < len; ++i) {
            s += d[from + i] * d[from + i + lag];
            e1 += d[from + i + lag] * d[from + i + lag];
        }
        r[lag] = e1 > 0 ? s / std::sqrt(e0 * e1) : 0;
    }
    double best = 0;
    for (int lag = lo; lag <= hi; ++lag) best = std::max(best, r[lag]);
    if (best < 0.7) return 0;
    for (int lag = lo; lag <= hi; ++lag)
        if (r[lag] >= 0.85 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            double a = r[lag - 1], b = r[lag], c = r[lag + 1], den = a - 2 * b + c;
            return rate / (lag + (den != 0 ? 0.5 * (a - c) / den : 0));
        }
    return 0;
}

// The cepstral envelope (dB) of the frame at centre, at every bin.
std::vector<double> envelopeAt(const std::vector<double>& x, int rate, std::size_t centre, int n) {
    std::vector<std::complex<double>> a(n);
    for (int i = 0; i < n; ++i) {
        long at = static_cast<long>(centre) - n / 2 + i;
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
        a[i] = at >= 0 && at < static_cast<long>(x.size()) ? w * x[at] : 0.0;
    }
    fft(a);
    for (auto& v : a) v = std::log(std::abs(v) + 1e-3);
    fft(a); // real and even: the forward transform is the cepstrum up to 1 / n
    const int cut = static_cast<int>(0.0015 * rate);
    for (int q = 0; q < n; ++q)
        if (q > cut && q < n - cut) a[q] = 0;
    fft(a);
    std::vector<double> env(n / 2);
    for (int k = 0; k < n / 2; ++k) env[k] = 20.0 / std::log(10.0) * a[k].real() / n;
    return env;
}

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * (v.size() - 1))];
}

double bandShare(const std::vector<double>& x, int rate, double above) {
    const int n = 4096;
    double all = 0, high = 0;
    for (std::size_t at = 0; at + n <= x.size(); at += n / 2) {
        std::vector<std::complex<double>> a(n);
        for (int i = 0; i < n; ++i) a[i] = x[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
        fft(a);
        for (int k = 1; k < n / 2; ++k) {
            double p = std::norm(a[k]);
            all += p;
            if (k * static_cast<double>(rate) / n >= above) high += p;
        }
    }
    return all > 0 ? high / all : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quality_measure IN.wav OUT.wav FACTOR\n");
        return 2;
    }
    std::vector<double> in, out;
    int rin = 0, rout = 0;
    if (!readWav(argv[1], in, rin) || !readWav(argv[2], out, rout) || rin != rout) {
        std::fprintf(stderr, "quality_measure: two 16-bit mono WAV files of one rate\n");
        return 1;
    }
    const double factor = std::atof(argv[3]);
    const int rate = rin;
    // About 16 kHz for the pitch: means of d samples.
    const int d = std::max(1, rate / 16000);
    auto down = [&](const std::vector<double>& x) {
        std::vector<double> y(x.size() / d);
        for (std::size_t i = 0; i < y.size(); ++i) {
            double s = 0;
            for (int j = 0; j < d; ++j) s += x[i * d + j];
            y[i] = s / d;
        }
        return y;
    };
    const std::vector<double> din = down(in), dout = down(out);
    const int prate = rate / d;
    int n = 1;
    while (n < 2048 * rate / 48000) n <<= 1;
    // Pitch tracks every 5 ms, then the lag with the smallest spread.
    const std::size_t hop = rate / 200;
    const std::size_t frames = std::min(in.size(), out.size()) / hop;
    std::vector<double> pin(frames), pout(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        pin[f] = pitchAt(din, prate, f * hop / d);
        pout[f] = pitchAt(dout, prate, f * hop / d);
    }
    auto centsAt = [&](long lag) {
        std::vector<double> c;
        for (std::size_t f = 0; f < frames; ++f) {
            const long g = static_cast<long>(f) + lag; // the input's frame the output's f stands for
            if (g < 0 || g >= static_cast<long>(frames) || pin[g] <= 0 || pout[f] <= 0) continue;
            c.push_back(1200 * std::log2(pout[f] / (pin[g] * factor)));
        }
        return c;
    };
    long lag = 0;
    double bestSpread = 1e300;
    for (long l = -12; l <= 12; ++l) {
        std::vector<double> c = centsAt(l);
        if (c.size() < 20) continue;
        const double spread = quantile(c, 0.75) - quantile(c, 0.25);
        if (spread < bestSpread) bestSpread = spread, lag = l;
    }
    std::vector<double> cents = centsAt(lag), dist, warp;
    for (std::size_t f = 0; f < frames; f += 2) {
        const long g = static_cast<long>(f) + lag;
        if (g < 0 || g >= static_cast<long>(frames) || pin[g] <= 0 || pout[f] <= 0) continue;
        const std::vector<double> ei = envelopeAt(in, rate, g * hop, n), eo = envelopeAt(out, rate, f * hop, n);
        const double binHz = static_cast<double>(rate) / n;
        auto at = [&](const std::vector<double>& e, double hz) {
            double k = hz / binHz;
            auto k0 = static_cast<std::size_t>(k);
            if (k0 + 1 >= e.size()) return e.back();
            return e[k0] + (k - k0) * (e[k0 + 1] - e[k0]);
        };
        // The distance, the mean level difference taken out.
        double mean = 0;
        int cnt = 0;
        for (double hz = 100; hz <= 5000; hz += 25, ++cnt) mean += at(eo, hz) - at(ei, hz);
        mean /= cnt;
        double s = 0;
        for (double hz = 100; hz <= 5000; hz += 25) {
            double v = at(eo, hz) - at(ei, hz) - mean;
            s += v * v;
        }
        dist.push_back(std::sqrt(s / cnt));
        // The warp: the scaling w for which the input's envelope at hz matches the output's at w hz.
        double bestW = 1, bestE = 1e300;
        for (double w = 0.6; w <= 2.0; w += 0.005) {
            double m2 = 0, e2 = 0;
            int k = 0;
            for (double hz = 300; hz <= 4000; hz += 25, ++k) m2 += at(eo, hz * w) - at(ei, hz);
            m2 /= k;
            for (double hz = 300; hz <= 4000; hz += 25) {
                double v = at(eo, hz * w) - at(ei, hz) - m2;
                e2 += v * v;
            }
            if (e2 < bestE) bestE = e2, bestW = w;
        }
        warp.push_back(bestW);
    }
    const double s4 = bandShare(out, rate, 4000) / std::max(1e-12, bandShare(in, rate, 4000));
    const double s8i = bandShare(in, rate, 8000);
    const double s8 = s8i > 0 ? bandShare(out, rate, 8000) / s8i : NAN;
    std::printf("pitch_median_cents %.1f pitch_iqr_cents %.1f frames %zu env_dist_db %.1f env_warp %.3f hf4_db %.1f "
                "hf8_db %.1f lag_ms %ld\n",
                median(cents), quantile(cents, 0.75) - quantile(cents, 0.25), cents.size(), median(dist), median(warp),
                10 * std::log10(s4), 10 * std::log10(s8), lag * 5);
    return 0;
}
