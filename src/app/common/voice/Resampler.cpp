#include "Resampler.h"

#include <speex/speex_resampler.h>

std::int32_t Resampler::lengthAt(std::int32_t n, std::int32_t inRate, std::int32_t outRate) {
    if (n <= 0 || inRate <= 0 || outRate <= 0) return 0;
    return static_cast<std::int32_t>((static_cast<std::int64_t>(n) * outRate + inRate - 1) / inRate);
}

bool Resampler::run(const float* in, std::int32_t n, std::int32_t inRate, float* out, std::int32_t outLen,
                    std::int32_t outRate) {
    if (inRate <= 0 || outRate <= 0 || n < 0 || outLen < 0) return false;
    int err = 0;
    SpeexResamplerState* st =
        speex_resampler_init(1, static_cast<spx_uint32_t>(inRate), static_cast<spx_uint32_t>(outRate), QUALITY, &err);
    if (!st || err != RESAMPLER_ERR_SUCCESS) {
        if (st) speex_resampler_destroy(st);
        return false;
    }
    // The first outputs would be the filter's delay: skipped, so that the output lines up.
    speex_resampler_skip_zeros(st);
    constexpr std::int32_t ZEROS = 256;
    static const float silence[ZEROS] = {};
    std::int32_t read = 0, made = 0;
    // Past the input's end, silence until every output is made; the filter's length bounds the
    // silence needed, the guard against a resampler that stops making output.
    std::int64_t zerosLeft = static_cast<std::int64_t>(speex_resampler_get_input_latency(st)) * 4 + 4 * ZEROS +
                             static_cast<std::int64_t>(outLen) * inRate / outRate + 16;
    while (made < outLen) {
        const bool fromInput = read < n;
        const float* src = fromInput ? in + read : silence;
        spx_uint32_t inLen = static_cast<spx_uint32_t>(fromInput ? (n - read < 4096 ? n - read : 4096) : ZEROS);
        spx_uint32_t room = static_cast<spx_uint32_t>(outLen - made);
        if (!fromInput) {
            if (zerosLeft <= 0) break;
            zerosLeft -= ZEROS;
        }
        speex_resampler_process_float(st, 0, src, &inLen, out + made, &room);
        if (fromInput) read += static_cast<std::int32_t>(inLen);
        made += static_cast<std::int32_t>(room);
    }
    speex_resampler_destroy(st);
    for (; made < outLen; ++made) out[made] = 0.0f;
    return true;
}
