#include "LiveNaturalPitch.h"

#include <cmath>
#include <new>

namespace {

std::int32_t samplesOf(double ms, double rate) { return static_cast<std::int32_t>(ms * rate / 1000.0 + 0.5); }

// The smallest power of two >= n.
std::uint64_t ringSize(std::int64_t n) {
    std::uint64_t s = 1;
    while (s < static_cast<std::uint64_t>(n)) s <<= 1;
    return s;
}

// The peak of a parabola through (-1, a), (0, b), (1, c), as an offset from 0 (within +-0.5).
double parabolaPeak(double a, double b, double c) {
    const double d = a - 2.0 * b + c;
    if (!(d < 0.0)) return 0.0;
    const double x = 0.5 * (a - c) / d;
    return x < -0.5 ? -0.5 : x > 0.5 ? 0.5 : x;
}

} // namespace

LiveNaturalPitch::LiveNaturalPitch(std::int32_t r, double pitchFactor)
    : rate(r), factor(pitchFactor), decim(1), hopLen(1), winLen(1), minLag(1), maxLag(1), maxPeriod(1), unvoiced(1),
      latency(0), b0(0), b1(0), b2(0), a1(0), a2(0), z{}, lagWin{}, hist(nullptr), histMask(0), low(nullptr),
      lowMask(0), acc(nullptr), accMask(0), corr(nullptr), window(nullptr), marks(nullptr), coeffs(nullptr),
      lpcWin(nullptr), grainBuf(nullptr), order(0), lpcLen(0), tail(0), pulseHalf(0), markMask(0), markHead(0),
      markCount(0), now(0), lowCount(0), period(0.0), voiced(false), nextMark(0.0), nextGrain(0.0), lastGrain(-1.0),
      powerIn(0.0), powerOut(0.0), levelCoeff(0.0), ok(false) {
    if (rate < 4000 || rate > 192000 || !(factor >= 0.5 && factor <= 2.0)) return;
    decim = rate >= 12000 ? static_cast<std::int32_t>(std::lround(rate / 8000.0)) : 1;
    const double lowRate = static_cast<double>(rate) / decim;
    hopLen = samplesOf(HOP_MS, lowRate);
    winLen = samplesOf(WINDOW_MS, lowRate);
    minLag = samplesOf(MIN_PERIOD_MS, lowRate);
    maxLag = samplesOf(MAX_PERIOD_MS, lowRate);
    maxPeriod = samplesOf(MAX_PERIOD_MS, rate);
    unvoiced = samplesOf(UNVOICED_MS, rate);
    latency = samplesOf(LATENCY_MS, rate);
    order = orderAt(rate);
    lpcLen = samplesOf(LPC_WINDOW_MS, rate);
    tail = samplesOf(TAIL_MS, rate);
    pulseHalf = samplesOf(PULSE_MS / 2.0, rate);
    levelCoeff = 1.0 - std::exp(-1000.0 / (LEVEL_MS * rate));
    // Butterworth biquad (Q = 1/sqrt 2), the bilinear transform's.
    const double w = 2.0 * M_PI * LOWPASS_HZ / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    b0 = (1.0 - c) / 2.0 / a0;
    b1 = (1.0 - c) / a0;
    b2 = b0;
    a1 = -2.0 * c / a0;
    a2 = (1.0 - alpha) / a0;

    const std::uint64_t histLen =
        ringSize(6 * static_cast<std::int64_t>(maxPeriod) + (maxLag + 2) * decim + MAX_ORDER + 64);
    const std::uint64_t lowLen = ringSize(winLen + maxLag + 4);
    const std::uint64_t accLen = ringSize(latency + 2 * static_cast<std::int64_t>(maxPeriod) + tail + 64);
    const std::uint32_t markLen = 256;
    hist = new (std::nothrow) float[histLen]();
    low = new (std::nothrow) float[lowLen]();
    acc = new (std::nothrow) float[accLen]();
    corr = new (std::nothrow) double[static_cast<std::size_t>(maxLag) + 3]();
    window = new (std::nothrow) float[static_cast<std::size_t>(winLen + maxLag + 2)]();
    marks = new (std::nothrow) Mark[markLen]();
    coeffs = new (std::nothrow) double[static_cast<std::size_t>(markLen) * (order + 1)]();
    lpcWin = new (std::nothrow) double[2 * static_cast<std::size_t>(lpcLen)]();
    grainBuf = new (std::nothrow) double[2 * static_cast<std::size_t>(maxPeriod) + tail + 8 + 2 * pulseHalf]();
    if (!hist || !low || !acc || !corr || !window || !marks || !coeffs || !lpcWin || !grainBuf) return;
    for (std::int32_t i = 0; i < lpcLen; ++i) lpcWin[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / lpcLen);
    for (std::int32_t k = 0; k <= order; ++k) {
        const double lag = 2.0 * M_PI * LAG_BW_HZ * k / rate;
        lagWin[k] = std::exp(-0.5 * lag * lag);
    }
    histMask = histLen - 1;
    lowMask = lowLen - 1;
    accMask = accLen - 1;
    markMask = markLen - 1;
    ok = true;
}

LiveNaturalPitch::~LiveNaturalPitch() {
    delete[] hist;
    delete[] low;
    delete[] acc;
    delete[] corr;
    delete[] window;
    delete[] marks;
    delete[] coeffs;
    delete[] lpcWin;
    delete[] grainBuf;
}

void LiveNaturalPitch::envelope(double pos, double* a) noexcept {
    // The input around the mark under a Hann window, its autocorrelation under a Gaussian lag
    // window (so that the envelope does not follow single harmonics), Levinson-Durbin.
    const auto centre = static_cast<std::int64_t>(std::llround(pos));
    const std::int64_t from = centre - lpcLen / 2;
    double* x = lpcWin + lpcLen;
    for (std::int32_t i = 0; i < lpcLen; ++i) x[i] = lpcWin[i] * histAt(from + i);
    double r[MAX_ORDER + 1];
    for (std::int32_t k = 0; k <= order; ++k) {
        double s = 0.0;
        for (std::int32_t i = k; i < lpcLen; ++i) s += x[i] * x[i - k];
        r[k] = s * lagWin[k];
    }
    a[0] = 1.0;
    for (std::int32_t k = 1; k <= order; ++k) a[k] = 0.0;
    r[0] *= 1.0 + NOISE_FLOOR; // a floor of white noise keeps the recursion well conditioned
    double err = r[0];
    if (!(err > 1e-12)) return; // silence: no envelope, A(z) = 1
    double tmp[MAX_ORDER + 1];
    for (std::int32_t i = 1; i <= order; ++i) {
        double acc0 = r[i];
        for (std::int32_t j = 1; j < i; ++j) acc0 += a[j] * r[i - j];
        const double k = -acc0 / err;
        for (std::int32_t j = 1; j < i; ++j) tmp[j] = a[j] + k * a[i - j];
        for (std::int32_t j = 1; j < i; ++j) a[j] = tmp[j];
        a[i] = k;
        err *= 1.0 - k * k;
        if (!(err > 0.0)) break;
    }
}

void LiveNaturalPitch::analyse() noexcept {
    // The last winLen + maxLag + 1 low-passed samples, oldest first; x[e] is the newest.
    const std::int32_t span = winLen + maxLag + 1;
    for (std::int32_t i = 0; i < span; ++i) window[i] = low[static_cast<std::uint64_t>(lowCount - span + i) & lowMask];
    const float* x = window + (span - winLen); // the compared span
    double e0 = 0.0;
    for (std::int32_t i = 0; i < winLen; ++i) e0 += static_cast<double>(x[i]) * x[i];
    double el = 0.0; // the energy of the span lag samples earlier
    for (std::int32_t i = 0; i < winLen; ++i) el += static_cast<double>(x[i - minLag + 1]) * x[i - minLag + 1];
    double best = -1.0;
    for (std::int32_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        if (lag >= minLag) {
            const double gone = x[winLen - lag], come = x[-lag];
            el += static_cast<double>(come) * come - gone * gone;
        }
        double s = 0.0;
        const float* y = x - lag;
        for (std::int32_t i = 0; i < winLen; ++i) s += static_cast<double>(x[i]) * y[i];
        const double d = e0 * el;
        corr[lag] = d > 0.0 ? s / std::sqrt(d) : 0.0;
        if (lag >= minLag && lag <= maxLag && corr[lag] > best) best = corr[lag];
    }
    std::int32_t pick = -1;
    for (std::int32_t lag = minLag; lag <= maxLag; ++lag)
        if (corr[lag] >= corr[lag - 1] && corr[lag] >= corr[lag + 1] && corr[lag] >= OCTAVE_SHARE * best) {
            pick = lag;
            break;
        }
    voiced = pick > 0 && best >= VOICED && e0 > SILENCE * SILENCE * winLen;
    if (!voiced) return;
    const double coarse = (pick + parabolaPeak(corr[pick - 1], corr[pick], corr[pick + 1])) * decim;
    const double p = decim > 1 ? refine(coarse) : coarse;
    // Within the grains' reach: a mark's grain is in once the input is maxPeriod past it.
    period = p < 2.0 ? 2.0 : p > maxPeriod ? maxPeriod : p;
}

double LiveNaturalPitch::refine(double around) const noexcept {
    // The normalised correlation of the last winLen x decim input samples with the same span
    // lag samples earlier, for the lags around the coarse period; the best by a parabola.
    const std::int32_t len = winLen * decim;
    const auto centre = static_cast<std::int32_t>(std::lround(around));
    const std::int32_t from = centre - decim, to = centre + decim;
    const std::int64_t end = now; // x[t] for t in [end - len, end)
    double e0 = 0.0;
    for (std::int64_t t = end - len; t < end; ++t) e0 += static_cast<double>(histAt(t)) * histAt(t);
    double prev2 = 0.0, prev = 0.0;
    double bestVal = -2.0, bestAt = around;
    for (std::int32_t lag = from - 1; lag <= to + 1; ++lag) {
        double s = 0.0, el = 0.0;
        for (std::int64_t t = end - len; t < end; ++t) {
            const double y = histAt(t - lag);
            s += histAt(t) * y;
            el += y * y;
        }
        const double v = e0 * el > 0.0 ? s / std::sqrt(e0 * el) : 0.0;
        // prev is the value at lag - 1: a peak there is refined from its neighbours.
        if (lag >= from + 1 && prev > bestVal && prev >= prev2 && prev >= v) {
            bestVal = prev;
            bestAt = (lag - 1) + parabolaPeak(prev2, prev, v);
        }
        prev2 = prev;
        prev = v;
    }
    return bestVal > -2.0 ? bestAt : around;
}

double LiveNaturalPitch::pulseNear(double pos, double reach, const double* a) const noexcept {
    // The excitation's energy over PULSE_MS around each candidate, the first maximum.
    const std::int32_t h = pulseHalf;
    const auto from = static_cast<std::int64_t>(std::llround(pos - reach));
    const auto to = static_cast<std::int64_t>(std::llround(pos + reach));
    double* e = grainBuf;
    const auto len = static_cast<std::int32_t>(to - from) + 2 * h + 1;
    for (std::int32_t i = 0; i < len; ++i) {
        const std::int64_t t = from - h + i;
        double v = histAt(t);
        for (std::int32_t k = 1; k <= order; ++k) v += a[k] * histAt(t - k);
        e[i] = v * v;
    }
    double sum = 0.0;
    for (std::int32_t i = 0; i < 2 * h + 1; ++i) sum += e[i];
    double best = sum;
    std::int64_t at = from;
    for (std::int64_t t = from + 1; t <= to; ++t) {
        const auto i = static_cast<std::int32_t>(t - from);
        sum += e[i + 2 * h] - e[i - 1];
        if (sum > best) {
            best = sum;
            at = t;
        }
    }
    return static_cast<double>(at);
}

void LiveNaturalPitch::placeMarks() noexcept {
    // A mark is placed once its grain is in: the input reaches maxPeriod past it.
    while (nextMark + maxPeriod <= static_cast<double>(now)) {
        const std::uint32_t slot = markHead & markMask;
        Mark& m = marks[slot];
        double* a = coeffs + static_cast<std::size_t>(slot) * (order + 1);
        envelope(nextMark, a);
        m.pos = nextMark;
        m.voiced = voiced;
        m.period = voiced ? period : unvoiced;
        nextMark += m.period;
        if (voiced && (markCount == 0 || !marks[(markHead - 1) & markMask].voiced)) {
            // At a voiced onset the marks go onto the pulse: the one within the period before
            // this mark, and the next mark a period after it (at least half a period after
            // this one). From there they keep to the period, so that the grains stay in step.
            const double pulse = pulseNear(m.pos - 0.5 * m.period, 0.5 * m.period, a) + m.period;
            nextMark = pulse >= m.pos + 0.5 * m.period ? pulse : pulse + m.period;
        }
        ++markHead;
        if (markCount <= markMask) ++markCount;
    }
}

void LiveNaturalPitch::placeGrains() noexcept {
    // A synthesis mark takes the analysis mark nearest to it, once no mark still to come can be
    // nearer.
    while (markCount > 0 && nextMark > nextGrain + 0.5 * maxPeriod) {
        // The nearest mark, looking back from the newest.
        std::uint32_t k = markHead - 1;
        const Mark* best = &marks[k & markMask];
        for (std::uint32_t i = 1; i < markCount; ++i) {
            const Mark* m = &marks[(k - i) & markMask];
            if (std::fabs(m->pos - nextGrain) < std::fabs(best->pos - nextGrain)) best = m;
            if (m->pos < nextGrain) break;
        }
        // Noise keeps its place: an unvoiced grain goes where it was taken, and the synthesis
        // marks go on from there.
        // (Never back to or before the grain placed last, so that the marks always move on.)
        if (!best->voiced && std::nearbyint(best->pos) > lastGrain) nextGrain = std::nearbyint(best->pos);
        lastGrain = nextGrain;
        const double spacing = best->voiced ? best->period / factor : best->period;
        const auto half = static_cast<std::int32_t>(std::lround(best->period));
        const auto src = static_cast<std::int64_t>(std::nearbyint(best->pos));
        const auto dst = static_cast<std::int64_t>(std::nearbyint(nextGrain));
        const double gain = spacing / best->period;
        const double* a = coeffs + static_cast<std::size_t>(best - marks) * (order + 1);
        // The grain's excitation: A(z) over the input, under a Hann window over (-half, half)
        // (by a rotating phasor); then 1/A(z) over it and on into the tail.
        const double step = M_PI / half;
        const double cs = std::cos(step), sn = std::sin(step);
        double c = std::cos(-M_PI + step), s = std::sin(-M_PI + step);
        const std::int32_t len = 2 * half - 1;
        double* g = grainBuf;
        if (!best->voiced) {
            // Noise is not shifted: the input itself under the window, which overlap-adds to
            // the input unchanged (filtering each grain by its own envelope would not).
            for (std::int32_t i = 0; i < len; ++i) {
                g[i] = 0.5 * (1.0 + c) * gain * histAt(src - half + 1 + i);
                const double c2 = c * cs - s * sn;
                s = s * cs + c * sn;
                c = c2;
            }
            for (std::int32_t i = 0; i < len; ++i)
                acc[static_cast<std::uint64_t>(dst - half + 1 + i) & accMask] += static_cast<float>(g[i]);
            nextGrain += spacing;
            continue;
        }
        for (std::int32_t i = 0; i < len; ++i) {
            const std::int64_t t = src - half + 1 + i;
            double e = histAt(t);
            for (std::int32_t k = 1; k <= order; ++k) e += a[k] * histAt(t - k);
            g[i] = 0.5 * (1.0 + c) * gain * e; // 0.5 + 0.5 cos(pi j / half)
            const double c2 = c * cs - s * sn;
            s = s * cs + c * sn;
            c = c2;
        }
        const std::int32_t total = len + tail;
        for (std::int32_t i = len; i < total; ++i) g[i] = 0.0;
        for (std::int32_t i = 0; i < total; ++i) {
            double v = g[i];
            for (std::int32_t k = 1; k <= order && k <= i; ++k) v -= a[k] * g[i - k];
            g[i] = v;
        }
        // Placed at the synthesis mark's fraction of a sample too (four-point Lagrange
        // interpolation), so that the new periods are not rounded to whole samples.
        const double frac = nextGrain - static_cast<double>(dst);
        if (frac == 0.0) {
            for (std::int32_t i = 0; i < total; ++i)
                acc[static_cast<std::uint64_t>(dst - half + 1 + i) & accMask] += static_cast<float>(g[i]);
        } else {
            // Output sample k of the grain is g at k - frac: between g[k - 1] and g[k] when frac
            // > 0, between g[k] and g[k + 1] when frac < 0.
            const std::int32_t shift = frac > 0.0 ? 1 : 0;
            const double u = frac > 0.0 ? 1.0 - frac : -frac;
            const double cm = -u * (u - 1.0) * (u - 2.0) / 6.0, c0 = (u + 1.0) * (u - 1.0) * (u - 2.0) / 2.0,
                         c1 = -(u + 1.0) * u * (u - 2.0) / 2.0, c2 = (u + 1.0) * u * (u - 1.0) / 6.0;
            auto at = [g, total](std::int32_t i) { return i >= 0 && i < total ? g[i] : 0.0; };
            for (std::int32_t k = -1; k <= total; ++k) {
                const std::int32_t b = k - shift; // the point before the value
                const double v = cm * at(b - 1) + c0 * at(b) + c1 * at(b + 1) + c2 * at(b + 2);
                acc[static_cast<std::uint64_t>(dst - half + 1 + k) & accMask] += static_cast<float>(v);
            }
        }
        nextGrain += spacing;
    }
}

void LiveNaturalPitch::process(const float* in, float* out, std::int32_t n) noexcept {
    for (std::int32_t i = 0; i < n; ++i) {
        const float v = in[i];
        hist[static_cast<std::uint64_t>(now) & histMask] = v;
        // The low-pass, two sections.
        double u = v;
        for (auto& st : z) {
            const double y = b0 * u + b1 * st[0] + b2 * st[1] - a1 * st[2] - a2 * st[3];
            st[1] = st[0];
            st[0] = u;
            st[3] = st[2];
            st[2] = y;
            u = y;
        }
        ++now;
        if (now % decim == 0) {
            low[static_cast<std::uint64_t>(lowCount) & lowMask] = static_cast<float>(u);
            ++lowCount;
            if (lowCount % hopLen == 0 && lowCount > winLen + maxLag) analyse();
        }
        placeMarks();
        placeGrains();
        // The output lags the input by latency samples; before the stream's start it is silence.
        const std::uint64_t at = static_cast<std::uint64_t>(now - 1 - latency) & accMask;
        const double y = acc[at];
        acc[at] = 0.0f;
        // The level: the output's power brought to the input's of the same time, both
        // smoothed over LEVEL_MS.
        const double x = histAt(now - 1 - latency);
        powerIn += levelCoeff * (x * x - powerIn);
        powerOut += levelCoeff * (y * y - powerOut);
        double g = std::sqrt((powerIn + SILENCE * SILENCE) / (powerOut + SILENCE * SILENCE));
        g = g < MIN_GAIN ? MIN_GAIN : g > MAX_GAIN ? MAX_GAIN : g;
        out[i] = now - 1 >= latency ? static_cast<float>(y * g) : 0.0f;
    }
}
