#include "Lpc.h"

#include <cmath>

#include "Trunc.h"
#include "fmk/SimdDispatch.h"

Lpc::Lpc(std::int32_t sc)
    : pCorr(), lastPeriod(0), lastVoiceness(0), tempR(), tempA(), delBuf(), delOfs(0), excOfs(0),
      scale(sc == 2 ? 2 : 1), frameLength(FRAME_LEN * scale), minLag(MIN_LAG * scale),
      numLags((NUM_LAGS - 1) * scale + 1), rampLen(32 * scale) {}

void Lpc::init() {
    lastPeriod = 58 * scale;
    delOfs = 0;
    excOfs = 0;
    for (std::int32_t i = 0; i < ORDER; ++i) delBuf[i] = 0.0f;
}

float Lpc::encode(std::int32_t* frame, float* a) {
    computeAutoCorrelation(frame, tempR);
    float gain = computeFilterCoeffs(tempR, a, tempA);
    lastPeriod = computePeriod(frame);
    return gain;
}

namespace {

// Frames of 16-bit PCM values (every frame of a recording) take a fast path: their reduced
// values fit 16 bits, so the correlation sums run on packed 16-bit multiply-adds and cannot
// overflow. Other frames take the 32-bit path with wrap-around. Both give the same sums.
bool isPcm16(const std::int32_t* x, std::int32_t n) {
    // x + 32768 lies in 0..65535 exactly for the 16-bit values (in 32-bit words with
    // wrap-around); any other value leaves a bit above the low 16.
    std::uint32_t outside = 0;
    for (std::int32_t i = 0; i < n; ++i) outside |= (static_cast<std::uint32_t>(x[i]) + 32768u) >> 16;
    return outside == 0;
}

// Sum of a[i] x b[i] for i < n, on 16-bit values.
std::int32_t dot16(const std::int16_t* a, const std::int16_t* b, std::int32_t n) {
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// The same with a count fixed at compile time, so no remainder loop is needed. Kept out of
// line so that the compiler vectorises this loop (packed multiply-adds) rather than the loop
// over the lags around it. Built for the baseline and, where the processor has it, for AVX2
// (fmk/SimdDispatch.h); the integer sums are the same on both.
template <std::int32_t N>
__attribute__((noinline)) SIMD_CLONES std::int32_t dot16(const std::int16_t* a, const std::int16_t* b) {
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < N; ++i) sum += a[i] * b[i];
    return sum;
}

// dot16<8 n> by n.
using Dot16 = std::int32_t (*)(const std::int16_t*, const std::int16_t*);
constexpr Dot16 DOT16_BY_8[] = {dot16<0>,   dot16<8>,   dot16<16>,  dot16<24>,  dot16<32>, dot16<40>, dot16<48>,
                                dot16<56>,  dot16<64>,  dot16<72>,  dot16<80>,  dot16<88>, dot16<96>, dot16<104>,
                                dot16<112>, dot16<120>, dot16<128>, dot16<136>, dot16<144>};

// The same on 32-bit words with wrap-around.
std::int32_t dot32(const std::uint32_t* a, const std::uint32_t* b, std::int32_t n) {
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return static_cast<std::int32_t>(sum);
}

// The length of the pitch correlation window of lag index j (lag 16 s + j) at scale s: it
// grows from 80 s samples at the shortest lag by 5 samples per lag and is capped by the frame
// end (160 s - lag).
constexpr std::int32_t pitchWindow(std::int32_t j, std::int32_t s = 1) {
    return 144 * s - j < 80 * s + 5 * j ? 144 * s - j : 80 * s + 5 * j;
}

} // namespace

void Lpc::computeAutoCorrelation(std::int32_t* x, float* r) {
    // First difference of the frame reduced by 8 bits, d[i] for i = 1..n-1 (the running
    // previous values start at the first sample, so the term of i = 0 is 0); the sum of lag k
    // runs over i = 1..n-1-k.
    const std::int32_t n = frameLength;
    std::int32_t sum[ORDER + 1];
    if (isPcm16(x, n)) {
        // d[0] = 0 and zeros after the frame stand for the terms outside 1..n-1-k.
        alignas(16) std::int16_t d[MAX_FRAME_LEN + 16] = {};
        for (std::int32_t i = 1; i < n; ++i) d[i] = static_cast<std::int16_t>((x[i] >> 8) - (x[i - 1] >> 8));
        if (n == FRAME_LEN)
            for (std::int32_t k = 0; k <= ORDER; ++k) sum[k] = dot16<FRAME_LEN>(d, d + k);
        else
            for (std::int32_t k = 0; k <= ORDER; ++k) sum[k] = dot16(d, d + k, n);
    } else {
        std::uint32_t d[MAX_FRAME_LEN];
        d[0] = 0;
        for (std::int32_t i = 1; i < n; ++i)
            d[i] = static_cast<std::uint32_t>(x[i] >> 8) - static_cast<std::uint32_t>(x[i - 1] >> 8);
        for (std::int32_t k = 0; k <= ORDER; ++k) sum[k] = dot32(d + 1, d + 1 + k, n - 1 - k);
    }
    for (std::int32_t k = 0; k <= ORDER; ++k) r[k] = static_cast<float>(static_cast<double>(sum[k]) * (1.0 / 16384.0));
}

float Lpc::computeFilterCoeffs(float* r, float* a, float* tmp) {
    a[0] = 1.0f;
    float k = r[0] != 0.0f ? -r[1] / r[0] : 0.0f;
    a[1] = k;
    float kk = k * k;
    float err = static_cast<float>(static_cast<double>(r[0]) * (1.0 - static_cast<double>(kk)));
    for (std::int32_t i = 2; i <= ORDER; ++i) {
        float acc = r[i];
        for (std::int32_t j = 1; j < i; ++j) {
            float prod = r[j] * a[i - j];
            acc = acc + prod;
        }
        k = err != 0.0f ? -acc / err : 0.0f;
        for (std::int32_t j = 1; j < i; ++j) {
            float prod = k * a[i - j];
            tmp[j] = a[j] + prod;
        }
        for (std::int32_t j = 1; j < i; ++j) a[j] = tmp[j];
        a[i] = k;
        kk = k * k;
        err = static_cast<float>(static_cast<double>(err) * (1.0 - static_cast<double>(kk)));
    }
    float root = static_cast<float>(std::sqrt(static_cast<double>(err)));
    return static_cast<float>(static_cast<double>(root) * 0.33);
}

std::int32_t Lpc::computePeriod(std::int32_t* x) {
    // pCorr[j] = sum over i < pitchWindow(j) of (x[i] >> 6) x (x[i + minLag + j] >> 6).
    const std::int32_t n = frameLength;
    if (isPcm16(x, n)) {
        alignas(16) std::int16_t y[MAX_FRAME_LEN + 8] = {};
        for (std::int32_t i = 0; i < n; ++i) y[i] = static_cast<std::int16_t>(x[i] >> 6);
        if (scale == 1) {
            // From j = 11 on the window ends at the frame end: the zeros after the frame let
            // those lags run over the window rounded up to a multiple of 8 samples.
            for (std::int32_t j = 0; j <= 10; ++j) pCorr[j] = dot16(y, y + MIN_LAG + j, pitchWindow(j));
            for (std::int32_t j = 11; j < NUM_LAGS; ++j)
                pCorr[j] = DOT16_BY_8[(pitchWindow(j) + 7) / 8](y, y + MIN_LAG + j);
        } else {
            for (std::int32_t j = 0; j < numLags; ++j) pCorr[j] = dot16(y, y + minLag + j, pitchWindow(j, scale));
        }
    } else {
        std::uint32_t y[MAX_FRAME_LEN];
        for (std::int32_t i = 0; i < n; ++i) y[i] = static_cast<std::uint32_t>(x[i] >> 6);
        for (std::int32_t j = 0; j < numLags; ++j) pCorr[j] = dot32(y, y + minLag + j, pitchWindow(j, scale));
    }
    // The strongest local maximum, judged by the sum over it and its two neighbours; the
    // first one wins a tie.
    std::int32_t best = INT32_MIN;
    std::int32_t bestJ = -1;
    for (std::int32_t j = 1; j < numLags - 1; ++j) {
        std::int32_t c = pCorr[j];
        std::int32_t s =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(pCorr[j - 1]) + static_cast<std::uint32_t>(c) +
                                      static_cast<std::uint32_t>(pCorr[j + 1]));
        if (s > best && c > pCorr[j - 1] && c > pCorr[j + 1]) {
            bestJ = j;
            best = s;
        }
    }
    std::int32_t period = bestJ >= 0 ? minLag + bestJ : lastPeriod;
    // The sums grow with the window: divided by the scale, a voicing is that of 8000 Hz.
    std::int32_t v = (best >> 10) / scale;
    if (v > 99) {
        lastVoiceness = v < 1024 ? v : 1024;
        return period;
    }
    // An unvoiced frame keeps the previous period.
    lastVoiceness = 0;
    return lastPeriod;
}

void Lpc::decode(std::int32_t* frame, float* a) {
    decodeFrom(frame, a, [frame](std::int32_t n) { return frame[n]; });
}
