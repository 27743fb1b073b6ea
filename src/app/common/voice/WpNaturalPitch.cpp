/*
 * Shifts the pitch of a whole recording by feeding it chunk by chunk through a streaming shifter,
 * then levels and rounds the result. doInit sizes the output and allocates everything, and ready
 * tells whether a run may start. Each doProcess call advances fed by one chunk and collects floats
 * in stream. Once fed reaches the output length plus the latency, one last call fills dst.
 */
#include "WpNaturalPitch.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "LiveNaturalPitch.h"
#include "LivePitchShift.h"
#include "Trunc.h"
#include "fmk/GnoArray.h"

namespace {

constexpr std::int32_t STREAMED = 1000; // progress once the stream is through
constexpr double PEAK = 32000.0;        // the highest output value the level allows
constexpr double SCALE = 32768.0;       // 16-bit values to the stream's full scale 1.0

} // namespace

WpNaturalPitch::WpNaturalPitch(float pitch, std::int32_t step, std::int32_t fade, std::int32_t search)
    : pitchFactor(pitch), srcStepSize(step), fadeLen(fade), searchLen(search), n(0), outLen(0), chunk(1), latency(0),
      fed(0), block(nullptr), stream(nullptr), ready(false) {}

// Defined here because destroying the unique_ptr needs the complete LiveNaturalPitch type, which
// the header only declares.
WpNaturalPitch::~WpNaturalPitch() { doCleanup(); }

// With the default lengths, 8000 samples at 8000 Hz make 40 grains, so 39 * 200 + 100 + 100 =
// 8000. An input shorter than one step still gets the fade and search lengths, 200 samples.
std::int32_t WpNaturalPitch::lengthFor(std::int32_t len, std::int32_t rate) const {
    const std::int32_t step = atRate(srcStepSize, rate);
    const std::int32_t grains = step > 0 ? len / step : 0;
    return (grains > 0 ? (grains - 1) * step : 0) + atRate(fadeLen, rate) + atRate(searchLen, rate);
}

void WpNaturalPitch::doCleanup() {
    deleteArrFunc(block);
    block = nullptr;
    deleteArrFunc(stream);
    stream = nullptr;
    shift.reset();
    ready = false;
}

bool WpNaturalPitch::doReady() const { return ready; }

void WpNaturalPitch::doInit() {
    doCleanup();
    const std::int32_t r = effectiveRate(srate);
    n = arrLen(src);
    outLen = lengthFor(n, r);
    chunk = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(CHUNK_MS * r / 1000.0)));
    fed = 0;
    shift.reset(new (std::nothrow) LiveNaturalPitch(r, LivePitchShift::stretchOf(pitchFactor) / 1024.0));
    block = newArr<float>(chunk);
    stream = newArr<float>(outLen);
    dst = newArr<std::int32_t>(outLen);
    ready = shift && shift->ready() && block && stream && dst;
    // The shifter may be null, so it is asked for its latency only when the run is ready.
    latency = ready ? static_cast<std::int32_t>(shift->latencySamples()) : 0;
}

std::int32_t WpNaturalPitch::doProcess() {
    // The stream: the recording, then silence, until the output's last sample is out.
    const std::int64_t total = static_cast<std::int64_t>(outLen) + latency;
    if (fed < total) {
        const auto len = static_cast<std::int32_t>(std::min<std::int64_t>(chunk, total - fed));
        for (std::int32_t i = 0; i < len; ++i) {
            const std::int64_t t = fed + i;
            block[i] = t < n ? static_cast<float>(src[t] / SCALE) : 0.0f;
        }
        shift->process(block, block, len);
        for (std::int32_t i = 0; i < len; ++i) {
            const std::int64_t t = fed + i - latency;
            // The first latency samples out of the shifter are dropped. The index stays below
            // outLen because fed + i is below total.
            if (t >= 0) stream[t] = block[i];
        }
        fed += len;
        // Integer division keeps this below STREAMED while samples remain.
        if (fed < total) return static_cast<std::int32_t>(fed * STREAMED / total);
        return STREAMED;
    }
    double peak = 0.0;
    for (std::int32_t t = 0; t < outLen; ++t) peak = std::max(peak, std::fabs(static_cast<double>(stream[t])) * SCALE);
    // The gain needs the peak of the whole output, hence the separate pass after the stream. It
    // only ever lowers: a peak of 40000 gives 0.8, and a quiet output keeps 1.0.
    const double g = peak > PEAK ? PEAK / peak : 1.0;
    for (std::int32_t t = 0; t < outLen; ++t) {
        const double v = stream[t] * SCALE * g;
        const std::int32_t q = truncToInt(v < 0.0 ? v - 0.5 : v + 0.5);
        dst[t] = q < -32768 ? -32768 : q > 32767 ? 32767 : q;
    }
    return PROGRESS_DONE;
}
