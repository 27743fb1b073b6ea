#include "LiveHighBand.h"

#include <cmath>
#include <complex>
#include <new>

namespace {

constexpr std::int32_t NOISE = 20000;
// Filter state below this is taken as 0 at the frames' boundaries, so that a silent stream does
// not run on denormal numbers.
constexpr double TINY = 1e-200;

std::uint32_t ringSize(std::int64_t n) {
    std::uint32_t s = 1;
    while (s < n) s <<= 1;
    return s;
}

void flush(double* s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        if (std::fabs(s[i]) < TINY) s[i] = 0.0;
}

} // namespace

LiveHighBand::LiveHighBand(std::int32_t r, std::int32_t in2, std::int32_t seed, std::int32_t downDelay, double outDelay,
                           std::int32_t frameMax)
    : rate(r), inner(in2), rnd(seed), hp(), inState(), excState(),
      ramp(static_cast<std::int32_t>(static_cast<std::int64_t>(32) * r / 8000)), phase(0), energy(), inAt(downDelay),
      inFrame(0), inNextAt(0), nextFrame(0), lastRatio(0.0), ring(nullptr), ringMask(0), made(0),
      outAt(-static_cast<std::int64_t>(std::llround(outDelay))), exc(nullptr), excCap(0), missing(0), ok(false) {
    if (rate <= inner || (inner != 8000 && inner != 16000) || downDelay < 0 || outDelay < 0.0 || frameMax < 0 ||
        rate > 192000)
        return;
    // Eighth-order Butterworth high-pass: four sections with the poles' Q, each the bilinear
    // transform of s^2 / (s^2 + s / Q + 1) prewarped to the cut-off.
    const double w0 = 2.0 * M_PI * SPLIT * (inner / 2.0) / rate;
    const double c = std::cos(w0), sn = std::sin(w0);
    for (std::int32_t k = 0; k < SECTIONS; ++k) {
        const double q = 1.0 / (2.0 * std::cos(M_PI * (2 * k + 1) / (4.0 * SECTIONS)));
        const double alpha = sn / (2.0 * q);
        const double a0 = 1.0 + alpha;
        hp[k] = Biquad{(1.0 + c) / 2.0 / a0, -(1.0 + c) / a0, (1.0 + c) / 2.0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
    }
    // The high-pass delays the excitation's band by its group delay (a fraction of a millisecond,
    // taken at the band's geometric middle): add() takes the band that much earlier, by at most
    // half of what the frames are made ahead of add() (the up-sampler's and the down-sampler's
    // delays and the queue's silence), which a narrow band just above inner / 2 could exceed.
    const std::int32_t frameLen = rate / 50;
    const double mid = 2.0 * M_PI * std::sqrt(SPLIT * (inner / 2.0) * (rate / 2.0)) / rate, dw = 1e-6;
    const double groupDelay = -std::arg(response(mid + dw) / response(mid)) / dw;
    const double ahead = (outDelay - frameLen + downDelay) / 2.0;
    if (groupDelay > 0.0) outAt += std::llround(groupDelay < ahead ? groupDelay : ahead > 0.0 ? ahead : 0.0);
    while (frameStart(inFrame + 1) <= inAt) ++inFrame;
    inNextAt = frameStart(inFrame + 1);
    // The input may run ahead of the frames by the down-sampler's delay and a caller's pass.
    if ((downDelay + frameMax) / frameLen + 3 > FRAMES) return;
    excCap = frameLen + 2;
    // The ring holds what add() has not taken yet: up to its delay, a pass and a frame more.
    const std::uint32_t size = ringSize(static_cast<std::int64_t>(outDelay) + frameMax + 3 * (frameLen + 2));
    ring = new (std::nothrow) float[size]();
    exc = new (std::nothrow) double[excCap];
    if (!ring || !exc) return;
    ringMask = size - 1;
    ok = true;
}

LiveHighBand::~LiveHighBand() {
    delete[] ring;
    delete[] exc;
}

std::complex<double> LiveHighBand::response(double w) const {
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (const Biquad& f : hp) h *= (f.b0 + f.b1 * z1 + f.b2 * z2) / (1.0 + f.a1 * z1 + f.a2 * z2);
    return h;
}

double LiveHighBand::highPass(double x, double* s) const noexcept {
    for (std::int32_t k = 0; k < SECTIONS; ++k) {
        const Biquad& f = hp[k];
        double* z = s + 2 * k;
        const double y = f.b0 * x + z[0];
        z[0] = f.b1 * x - f.a1 * y + z[1];
        z[1] = f.b2 * x - f.a2 * y;
        x = y;
    }
    return x;
}

void LiveHighBand::input(const float* x, std::int32_t n) noexcept {
    for (std::int32_t i = 0; i < n; ++i) {
        float v = x[i];
        v = v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v == v ? v : 0.0f;
        if (inAt >= inNextAt) {
            ++inFrame;
            inNextAt = frameStart(inFrame + 1);
            energy[inFrame % FRAMES] = 0.0;
            flush(inState, 2 * SECTIONS);
        }
        const double y = highPass(static_cast<double>(v) * 32768.0, inState);
        energy[inFrame % FRAMES] += y * y;
        ++inAt;
    }
}

void LiveHighBand::frame(const std::int32_t* periods, std::int32_t innerLen, std::int32_t weight, double lowIn,
                         double lowOut, float fromGain, float toGain) noexcept {
    const std::int64_t f = nextFrame++;
    const std::int64_t a = frameStart(f), b = frameStart(f + 1);
    const auto len = static_cast<std::int32_t>(b - a);
    if (len <= 0 || len > excCap || innerLen <= 0) return;
    // The excitation at rate, from the vocoder's periods and voicing, sample by sample.
    const std::int64_t first = f * innerLen;
    const double w = weight;
    double eExc = 0.0;
    for (std::int32_t j = 0; j < len; ++j) {
        std::int64_t k = (a + j) * inner / rate - first;
        k = k < 0 ? 0 : k >= innerLen ? innerLen - 1 : k;
        const std::int64_t p = static_cast<std::int64_t>(periods[k]) * rate / inner;
        if (p > 0 && phase >= p) phase = 0;
        const double pulse = phase < ramp ? -30720.0 + 63488.0 * static_cast<double>(phase) / ramp : 0.0;
        phase += 1;
        const double noise = rnd.nextInt(-NOISE, NOISE);
        const double e = highPass((w * pulse + (1024.0 - w) * noise) / 1024.0, excState);
        exc[j] = e;
        eExc += e * e;
    }
    flush(excState, 2 * SECTIONS);
    // The level: the input's high band in the proportion of the rebuilt low band to the input's.
    const double eHigh = f <= inFrame && f > inFrame - FRAMES ? energy[f % FRAMES] : 0.0;
    // A frame whose input is silence below (less than one unit on average) has no proportion
    // of its own: it keeps the last one, as the low band's sound dies away through it.
    double ratio = lastRatio;
    if (lowIn >= innerLen) {
        ratio = std::sqrt(eHigh / lowIn);
        if (!(ratio < MAX_RATIO)) ratio = ratio == ratio ? MAX_RATIO : 0.0;
        lastRatio = ratio;
    }
    // The rebuilt low band's level per unit of the vocoder's gain (its energy over the frame
    // divided by the mean square of the gain gliding across it); the band above follows the same
    // glide at that level times the ratio, so both bands rise and fall together.
    const double g0 = fromGain, g1 = toGain, glide = (g0 * g0 + g0 * g1 + g1 * g1) / 3.0;
    double k = glide > 0.0 && eExc > 0.0 ? ratio * std::sqrt(lowOut / (glide * eExc)) : 0.0;
    if (!std::isfinite(k)) k = 0.0;
    const float scale = static_cast<float>(k), from = fromGain, step = toGain - fromGain;
    for (std::int32_t j = 0; j < len; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(len);
        ring[static_cast<std::uint32_t>(a + j) & ringMask] = scale * (from + step * t) * static_cast<float>(exc[j]);
    }
    made = b;
}

void LiveHighBand::add(float* out, std::int32_t n, float scale) noexcept {
    for (std::int32_t i = 0; i < n; ++i, ++outAt) {
        if (outAt < 0) continue;
        if (outAt < made)
            out[i] += scale * ring[static_cast<std::uint32_t>(outAt) & ringMask];
        else
            ++missing;
    }
}
