#include "LiveBandSplit.h"

#include <cstring>
#include <new>
#include <speex/speex_resampler.h>

#include "LiveHighBand.h"
#include "WpRobot.h"

LiveBandSplit::LiveBandSplit(std::int32_t graphRate, std::int32_t mode)
    : rate(graphRate), inner(WpRobot::innerRate(graphRate)), robot(inner, mode), high(nullptr), down(nullptr),
      up(nullptr), low(nullptr), lowCap(0), queue(nullptr), queueCap(0), queued(0), prefill(0), missing(0), ok(false) {
    if (rate < 8000 || rate > 192000 || rate == inner || !robot.ready()) return;
    int err = 0;
    down = speex_resampler_init(1, static_cast<spx_uint32_t>(rate), static_cast<spx_uint32_t>(inner), RESAMPLER_QUALITY,
                                &err);
    if (!down || err != RESAMPLER_ERR_SUCCESS) return;
    up = speex_resampler_init(1, static_cast<spx_uint32_t>(inner), static_cast<spx_uint32_t>(rate), RESAMPLER_QUALITY,
                              &err);
    if (!up || err != RESAMPLER_ERR_SUCCESS) return;
    // One pass of CHUNK samples yields at most CHUNK x inner / rate + 1 inner samples, and those
    // at most CHUNK + 2 samples back; the queue holds the silence it starts with, a pass's
    // output and what a pass may leave over.
    lowCap = static_cast<std::int32_t>(static_cast<std::int64_t>(CHUNK) * inner / rate) + 8;
    prefill = (rate + inner - 1) / inner + 2;
    queueCap = prefill + 2 * CHUNK + 2 * rate / inner + 16;
    low = new (std::nothrow) float[lowCap];
    queue = new (std::nothrow) float[queueCap];
    if (!low || !queue) return;
    for (std::int32_t i = 0; i < prefill; ++i) queue[i] = 0.0f;
    queued = prefill;
    // Output sample i stands for the vocoder's rebuilt time i - prefill - (frame + the
    // up-sampler's delay) x rate / inner, which is where the high band's frames are placed.
    const auto downDelay = static_cast<std::int32_t>(speex_resampler_get_input_latency(down));
    const double outDelay =
        prefill + static_cast<double>(inner / 50 + speex_resampler_get_input_latency(up)) * rate / inner;
    high = new (std::nothrow) LiveHighBand(rate, inner, LiveRobot::NOISE_SEED + 1, downDelay, outDelay, CHUNK);
    if (!high || !high->ready()) return;
    robot.setBand(high);
    ok = true;
}

LiveBandSplit::~LiveBandSplit() {
    delete high;
    if (down) speex_resampler_destroy(down);
    if (up) speex_resampler_destroy(up);
    delete[] low;
    delete[] queue;
}

void LiveBandSplit::process(const float* in, float* out, std::int32_t n) noexcept {
    while (n > 0) {
        const std::int32_t c = n < CHUNK ? n : CHUNK;
        // The input first to the high band, whose frames the vocoder completes below.
        high->input(in, c);
        spx_uint32_t inLen = static_cast<spx_uint32_t>(c);
        spx_uint32_t lowLen = static_cast<spx_uint32_t>(lowCap);
        speex_resampler_process_float(down, 0, in, &inLen, low, &lowLen);
        robot.process(low, low, static_cast<std::int32_t>(lowLen));
        spx_uint32_t upIn = lowLen;
        spx_uint32_t upLen = static_cast<spx_uint32_t>(queueCap - queued);
        speex_resampler_process_float(up, 0, low, &upIn, queue + queued, &upLen);
        queued += static_cast<std::int32_t>(upLen);
        const std::int32_t take = queued < c ? queued : c;
        std::memcpy(out, queue, static_cast<std::size_t>(take) * sizeof(float));
        for (std::int32_t i = take; i < c; ++i) out[i] = 0.0f;
        missing += c - take;
        queued -= take;
        std::memmove(queue, queue + take, static_cast<std::size_t>(queued) * sizeof(float));
        high->add(out, c, LiveRobot::LEVEL / 32768.0f);
        in += c;
        out += c;
        n -= c;
    }
}

double LiveBandSplit::latencySamples() const {
    if (!ok) return 0.0;
    const double graph = speex_resampler_get_input_latency(down) + prefill;
    const double innerSide = speex_resampler_get_input_latency(up) + robot.latencySamples();
    return graph + innerSide * rate / inner;
}

std::int64_t LiveBandSplit::underruns() const { return missing + (high ? high->late() : 0); }
