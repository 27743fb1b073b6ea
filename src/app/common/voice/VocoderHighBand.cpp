/*
 * Splits a recording into a low band for the vocoder and a remainder kept aside, then joins the
 * vocoder's result with a synthetic remainder. The constructor does the splitting. Between it and
 * finish() the caller has to fill the output, period and weight arrays, because finish() builds
 * its excitation from them and takes its gains from the energies of both low bands. The same
 * subtraction of a resampled copy isolates the high band of input and excitation, so the two cover
 * the same frequencies.
 */
#include "VocoderHighBand.h"

#include <cmath>
#include <memory>
#include <new>

#include "Resampler.h"
#include "Trunc.h"
#include "fmk/GnoArray.h"
#include "fmk/Rnd.h"

namespace {

constexpr std::int32_t NOISE = 20000;
constexpr float MAX_RATIO = 4.0f; // the largest high-to-low level ratio carried over

// Rounds halves away from zero, so -2.5 becomes -3.0 before truncation and gives -3. A NaN ends up
// as 0 through truncToInt.
inline std::int32_t clamp16(double v) {
    std::int32_t r = truncToInt(v < 0.0 ? v - 0.5 : v + 0.5);
    return r < -32768 ? -32768 : r > 32767 ? 32767 : r;
}

std::unique_ptr<float[]> floats(std::int32_t n) {
    return std::unique_ptr<float[]>(new (std::nothrow) float[n > 0 ? n : 1]);
}

// x less x taken down to inner and up again: the band above inner / 2, in place.
bool keepHighBand(float* x, std::int32_t n, std::int32_t rate, std::int32_t inner) {
    const std::int32_t m = Resampler::lengthAt(n, rate, inner);
    auto down = floats(m);
    auto back = floats(n);
    if (!down || !back || !Resampler::run(x, n, rate, down.get(), m, inner) ||
        !Resampler::run(down.get(), m, inner, back.get(), n, rate))
        return false;
    for (std::int32_t i = 0; i < n; ++i) x[i] -= back[i];
    return true;
}

} // namespace

VocoderHighBand::VocoderHighBand(const std::int32_t* in, std::int32_t count, std::int32_t r, std::int32_t in2,
                                 std::int32_t s)
    : n(count), rate(r), inner(in2), seed(s), high(nullptr), low(nullptr), out(nullptr), periods(nullptr),
      weights(nullptr), ok(false) {
    const std::int32_t m = Resampler::lengthAt(n, rate, inner);
    high = new (std::nothrow) float[n > 0 ? n : 1];
    auto down = floats(m);
    low = newArr<std::int32_t>(m);
    out = newArr<std::int32_t>(m);
    periods = newArr<std::int32_t>(m);
    weights = newArr<std::int32_t>(m);
    if (!high || !down || !low || !out || !periods || !weights) return;
    for (std::int32_t i = 0; i < n; ++i) high[i] = static_cast<float>(in[i]);
    if (!Resampler::run(high, n, rate, down.get(), m, inner)) return;
    for (std::int32_t k = 0; k < m; ++k) low[k] = clamp16(down[k]);
    // Overwrites high in place, so the low band has to be taken from it first.
    if (!keepHighBand(high, n, rate, inner)) return;
    ok = true;
}

VocoderHighBand::~VocoderHighBand() {
    delete[] high;
    deleteArrFunc(low);
    deleteArrFunc(out);
    deleteArrFunc(periods);
    deleteArrFunc(weights);
}

// An early return leaves dst untouched, since the first write to it comes in the frame loop.
void VocoderHighBand::finish(std::int32_t* dst) {
    if (!ok) return;
    const std::int32_t m = arrLen(out);
    auto up = floats(n);
    auto exc = floats(n);
    auto lowIn = floats(m);
    if (!up || !exc || !lowIn) return;
    for (std::int32_t k = 0; k < m; ++k) lowIn[k] = static_cast<float>(out[k]);
    if (!Resampler::run(lowIn.get(), m, inner, up.get(), n, rate)) return;

    // The excitation at rate: the vocoder's periods and voicing, sample by sample.
    const std::int32_t ramp = static_cast<std::int32_t>(static_cast<std::int64_t>(32) * rate / 8000);
    Rnd rnd(seed);
    std::int32_t phase = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        // With inner 16000 and rate 48000, sample 7 uses the note of inner sample 2; the 64-bit
        // product keeps long inputs from overflowing.
        const std::int32_t k = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * inner / rate);
        const std::int32_t kk = k < m ? k : m - 1;
        const std::int64_t p = kk >= 0 ? static_cast<std::int64_t>(periods[kk]) * rate / inner : 0;
        const std::int32_t w = kk >= 0 ? weights[kk] : 0;
        // The test uses the current period, so a shortened one can restart the pulse at once.
        if (p > 0 && phase >= p) phase = 0;
        const float pulse =
            phase < ramp ? -30720.0f + 63488.0f * static_cast<float>(phase) / static_cast<float>(ramp) : 0.0f;
        phase += 1;
        // Drawn even when the weight leaves no noise, which keeps the random sequence tied to the
        // sample position.
        const float noise = static_cast<float>(rnd.nextInt(-NOISE, NOISE));
        exc[i] = (static_cast<float>(w) * pulse + static_cast<float>(1024 - w) * noise) / 1024.0f;
    }
    if (!keepHighBand(exc.get(), n, rate, inner)) return;

    // Frame by frame (20 ms): the excitation's high band at the level the input's had, in the
    // proportion of the rebuilt low band to the input's.
    const std::int32_t innerFrame = inner / 50;
    const std::int32_t frames = m / innerFrame;
    float prev = 0.0f;
    std::int32_t end = 0;
    for (std::int32_t f = 0; f < frames; ++f) {
        // Both bounds are computed from the frame number, so rounding does not build up: at 11025
        // Hz the frames start at 0, 220, 441.
        const std::int32_t a = static_cast<std::int32_t>(static_cast<std::int64_t>(f) * rate / 50);
        std::int32_t b = static_cast<std::int32_t>(static_cast<std::int64_t>(f + 1) * rate / 50);
        if (b > n) b = n;
        double eHigh = 0.0, eExc = 0.0, eLowIn = 0.0, eLowOut = 0.0;
        for (std::int32_t i = a; i < b; ++i) {
            eHigh += static_cast<double>(high[i]) * high[i];
            eExc += static_cast<double>(exc[i]) * exc[i];
        }
        for (std::int32_t k = f * innerFrame; k < (f + 1) * innerFrame; ++k) {
            eLowIn += static_cast<double>(low[k]) * low[k];
            eLowOut += static_cast<double>(out[k]) * out[k];
        }
        float ratio = eLowIn > 0.0 ? static_cast<float>(std::sqrt(eHigh / eLowIn)) : 0.0f;
        if (ratio > MAX_RATIO) ratio = MAX_RATIO;
        // The energies are sums over different sample counts (960 and 320 per frame at 48000 and
        // 16000 Hz); unless the ratio is capped, the counts cancel in this product.
        const float g = eExc > 0.0 ? ratio * static_cast<float>(std::sqrt(eLowOut / eExc)) : 0.0f;
        const float len = static_cast<float>(b - a);
        for (std::int32_t i = a; i < b; ++i) {
            const float t = static_cast<float>(i - a) / len;
            // The first frame fades in from 0, and g itself is reached only at the next frame's
            // first sample.
            const float gi = prev + (g - prev) * t;
            dst[i] = clamp16(static_cast<double>(up[i]) + static_cast<double>(gi) * exc[i]);
        }
        prev = g;
        end = b;
    }
    for (std::int32_t i = end; i < n; ++i) dst[i] = 0;
}
