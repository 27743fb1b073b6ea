#include "WpNaturalPitch.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Trunc.h"
#include "WpPitchAndTimeStretch.h"
#include "fmk/GnoArray.h"

namespace {

constexpr std::int32_t ANALYSED = 256; // progress after the analysis
constexpr std::int32_t SHIFTED = 1000; // progress after the shift
constexpr double PEAK = 32000.0;       // the highest output value the level allows

inline std::int32_t clamp16(double v) {
    std::int32_t r = truncToInt(v < 0.0 ? v - 0.5 : v + 0.5);
    return r < -32768 ? -32768 : r > 32767 ? 32767 : r;
}

} // namespace

WpNaturalPitch::WpNaturalPitch(float pitch, std::int32_t step, std::int32_t fade, std::int32_t search)
    : pitchFactor(pitch), srcStepSize(step), fadeLen(fade), searchLen(search), n(0), order(0), hop(1), window(1),
      hops(0), hopIdx(0), residual(nullptr), ready(false) {}

WpNaturalPitch::~WpNaturalPitch() { doCleanup(); }

std::int32_t WpNaturalPitch::orderAt(std::int32_t rate) { return std::min(MAX_ORDER, 4 + effectiveRate(rate) / 1000); }

void WpNaturalPitch::doCleanup() {
    deleteArrFunc(residual);
    residual = nullptr;
    shift.reset();
    coeffs.clear();
    coeffs.shrink_to_fit();
    ready = false;
}

bool WpNaturalPitch::doReady() const { return ready; }

void WpNaturalPitch::doInit() {
    doCleanup();
    const std::int32_t r = effectiveRate(srate);
    n = arrLen(src);
    order = orderAt(r);
    hop = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(HOP_MS * r / 1000.0)));
    window = static_cast<std::int32_t>(std::lround(WINDOW_MS * r / 1000.0));
    hops = n / hop + 1;
    hopIdx = 0;
    residual = newArr<std::int32_t>(n);
    shift.reset(new (std::nothrow) WpPitchAndTimeStretch(srcStepSize, fadeLen, searchLen, pitchFactor, 1.0f, 0));
    // The output's length is the shift's: dst is made once the shift is done; meanwhile it is a
    // placeholder of no samples, which no finished run hands out.
    dst = newArr<std::int32_t>(0);
    try {
        coeffs.assign(static_cast<std::size_t>(hops) * static_cast<std::size_t>(order + 1), 0.0);
    } catch (const std::bad_alloc&) {
        return;
    }
    ready = residual && shift && dst;
}

void WpNaturalPitch::analyseHop(std::int32_t h) {
    // The window centred on the hop's first sample.
    const std::int32_t centre = h * hop;
    const std::int32_t from = centre - window / 2;
    std::vector<double> x(static_cast<std::size_t>(window));
    for (std::int32_t i = 0; i < window; ++i) {
        const std::int32_t at = from + i;
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / window);
        x[i] = at >= 0 && at < n ? w * src[at] : 0.0;
    }
    const std::int32_t p = order;
    std::vector<double> rr(static_cast<std::size_t>(p + 1));
    for (std::int32_t k = 0; k <= p; ++k) {
        double s = 0.0;
        for (std::int32_t i = k; i < window; ++i) s += x[i] * x[i - k];
        const double lag = 2.0 * M_PI * lagBandwidth(pitchFactor) * k / effectiveRate(srate);
        rr[k] = s * std::exp(-0.5 * lag * lag);
    }
    double* a = &coeffs[static_cast<std::size_t>(h) * static_cast<std::size_t>(p + 1)];
    a[0] = 1.0;
    for (std::int32_t k = 1; k <= p; ++k) a[k] = 0.0;
    rr[0] *= 1.0 + 1e-9; // a floor of white noise keeps the recursion well conditioned
    double err = rr[0];
    if (!(err > 1e-6)) return; // silence: no envelope, A(z) = 1
    std::vector<double> tmp(static_cast<std::size_t>(p + 1));
    for (std::int32_t i = 1; i <= p; ++i) {
        double acc = rr[i];
        for (std::int32_t j = 1; j < i; ++j) acc += a[j] * rr[i - j];
        const double k = -acc / err;
        for (std::int32_t j = 1; j < i; ++j) tmp[j] = a[j] + k * a[i - j];
        for (std::int32_t j = 1; j < i; ++j) a[j] = tmp[j];
        a[i] = k;
        err *= 1.0 - k * k;
        if (!(err > 0.0)) break;
    }
    // The hop's excitation: A(z) over the recording from this hop's start to the next.
    const std::int32_t end = std::min(n, centre + hop);
    for (std::int32_t t = centre; t < end; ++t) {
        double e = src[t];
        for (std::int32_t k = 1; k <= p && k <= t; ++k) e += a[k] * src[t - k];
        residual[t] = truncToInt(std::nearbyint(e * RESIDUAL_SCALE));
    }
}

bool WpNaturalPitch::synthesise() {
    std::int32_t* shifted = shift->getResult();
    if (!shifted) return false;
    const std::int32_t m = arrLen(shifted);
    std::int32_t* out = newArr<std::int32_t>(m);
    if (!out) {
        deleteArrFunc(shifted);
        return false;
    }
    // 1/A(z) with the analysis' switching; past the recording's end its last envelope.
    const std::int32_t p = order;
    std::vector<double> y(static_cast<std::size_t>(m));
    for (std::int32_t t = 0; t < m; ++t) {
        const std::int32_t h = std::min(t / hop, hops - 1);
        const double* a = &coeffs[static_cast<std::size_t>(h) * static_cast<std::size_t>(p + 1)];
        double v = static_cast<double>(shifted[t]) / RESIDUAL_SCALE;
        for (std::int32_t k = 1; k <= p && k <= t; ++k) v -= a[k] * y[t - k];
        y[t] = v;
    }
    // Harmonics that land on a resonance come out louder than they went in: the whole output is
    // brought to the recording's level, and below full scale where its peaks would clip.
    double inEnergy = 0.0, outEnergy = 0.0, peak = 0.0;
    for (std::int32_t t = 0; t < n; ++t) inEnergy += static_cast<double>(src[t]) * src[t];
    for (std::int32_t t = 0; t < m; ++t) {
        outEnergy += y[t] * y[t];
        peak = std::max(peak, std::fabs(y[t]));
    }
    double g = outEnergy > 0.0 ? std::sqrt(inEnergy / outEnergy * m / std::max(1, n)) : 1.0;
    if (peak * g > PEAK) g = PEAK / peak;
    for (std::int32_t t = 0; t < m; ++t) out[t] = clamp16(y[t] * g);
    deleteArrFunc(shifted);
    deleteArrFunc(dst);
    dst = out;
    return true;
}

std::int32_t WpNaturalPitch::doProcess() {
    const std::int32_t p = getLastProgress();
    if (p < ANALYSED) {
        if (n <= 0 || hopIdx >= hops) {
            // The excitation goes to the shift, which owns it from here on.
            shift->initOwned(residual, srate);
            residual = nullptr;
            return ANALYSED;
        }
        analyseHop(hopIdx++);
        return std::min(ANALYSED - 1, static_cast<std::int32_t>(static_cast<std::int64_t>(hopIdx) * ANALYSED / hops));
    }
    if (p < SHIFTED) {
        const std::int32_t q = shift->process();
        if (q < 0) {
            exc("The pitch shift of the excitation failed");
            return PROGRESS_IDLE;
        }
        if (q < PROGRESS_DONE) return std::max(p, ANALYSED + q * (SHIFTED - ANALYSED) / PROGRESS_DONE);
        return SHIFTED;
    }
    if (!synthesise()) {
        exc("No memory for the resynthesis");
        return PROGRESS_IDLE;
    }
    return PROGRESS_DONE;
}
