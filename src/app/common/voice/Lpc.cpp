#include "Lpc.h"

#include <cmath>

#include "Trunc.h"
#include "fmk/GnoArray.h"
#include "fmk/SimdDispatch.h"

std::int32_t* Lpc::P_CORR = nullptr;
std::int32_t Lpc::LAST_PERIOD = 0;
std::int32_t Lpc::LAST_VOICENESS = 0;
float* Lpc::TEMP_R = nullptr;
float* Lpc::TEMP_A = nullptr;
float* Lpc::DEL_BUF = nullptr;
std::int32_t Lpc::DEL_OFS = 0;
std::int32_t Lpc::excOfs = 0;

void Lpc::static_ctor() {
    if (!P_CORR) P_CORR = newArr<std::int32_t>(NUM_LAGS);
    if (!TEMP_R) TEMP_R = newArr<float>(ORDER + 1);
    if (!TEMP_A) TEMP_A = newArr<float>(ORDER + 1);
    if (!DEL_BUF) DEL_BUF = newArr<float>(ORDER);
    LAST_PERIOD = 0;
    LAST_VOICENESS = 0;
    DEL_OFS = 0;
    excOfs = 0;
}

void Lpc::static_dtor() {
    deleteArrFunc(P_CORR);
    deleteArrFunc(TEMP_R);
    deleteArrFunc(TEMP_A);
    deleteArrFunc(DEL_BUF);
    P_CORR = nullptr;
    TEMP_R = nullptr;
    TEMP_A = nullptr;
    DEL_BUF = nullptr;
}

bool Lpc::isReady() { return P_CORR && TEMP_R && TEMP_A && DEL_BUF; }

void Lpc::init() {
    if (!isReady()) static_ctor();
    LAST_PERIOD = 58;
    DEL_OFS = 0;
    excOfs = 0;
    if (DEL_BUF)
        for (std::int32_t i = 0; i < ORDER; ++i) DEL_BUF[i] = 0.0f;
}

float Lpc::encode(std::int32_t* frame, float* a) {
    computeAutoCorrelation(frame, TEMP_R);
    float gain = computeFilterCoeffs(TEMP_R, a, TEMP_A);
    LAST_PERIOD = computePeriod(frame);
    return gain;
}

namespace {

// Frames of 16-bit PCM values (every frame of a recording) take a fast path: their reduced
// values fit 16 bits, so the correlation sums run on packed 16-bit multiply-adds and cannot
// overflow. Other frames take the 32-bit path with wrap-around. Both give the same sums.
bool isPcm16(const std::int32_t* x) {
    // x + 32768 lies in 0..65535 exactly for the 16-bit values (in 32-bit words with
    // wrap-around); any other value leaves a bit above the low 16.
    std::uint32_t outside = 0;
    for (std::int32_t i = 0; i < Lpc::FRAME_LEN; ++i) outside |= (static_cast<std::uint32_t>(x[i]) + 32768u) >> 16;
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

// The length of the pitch correlation window of lag index j (lag 16 + j): it grows from 80
// samples at lag 16 and is capped by the frame end (160 - lag).
constexpr std::int32_t pitchWindow(std::int32_t j) { return 144 - j < 80 + 5 * j ? 144 - j : 80 + 5 * j; }

} // namespace

void Lpc::computeAutoCorrelation(std::int32_t* x, float* r) {
    // First difference of the frame reduced by 8 bits, d[i] for i = 1..159 (the running
    // previous values start at the first sample, so the term of i = 0 is 0); the sum of lag k
    // runs over i = 1..159-k.
    std::int32_t sum[ORDER + 1];
    if (isPcm16(x)) {
        // d[0] = 0 and zeros after the frame stand for the terms outside 1..159-k.
        alignas(16) std::int16_t d[FRAME_LEN + 16] = {};
        for (std::int32_t i = 1; i < FRAME_LEN; ++i) d[i] = static_cast<std::int16_t>((x[i] >> 8) - (x[i - 1] >> 8));
        for (std::int32_t k = 0; k <= ORDER; ++k) sum[k] = dot16<FRAME_LEN>(d, d + k);
    } else {
        std::uint32_t d[FRAME_LEN];
        d[0] = 0;
        for (std::int32_t i = 1; i < FRAME_LEN; ++i)
            d[i] = static_cast<std::uint32_t>(x[i] >> 8) - static_cast<std::uint32_t>(x[i - 1] >> 8);
        for (std::int32_t k = 0; k <= ORDER; ++k) sum[k] = dot32(d + 1, d + 1 + k, FRAME_LEN - 1 - k);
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
    // P_CORR[j] = sum over i < pitchWindow(j) of (x[i] >> 6) x (x[i + 16 + j] >> 6).
    if (isPcm16(x)) {
        // From j = 11 on the window ends at the frame end: the zeros after the frame let those
        // lags run over the window rounded up to a multiple of 8 samples.
        alignas(16) std::int16_t y[FRAME_LEN + 8] = {};
        for (std::int32_t i = 0; i < FRAME_LEN; ++i) y[i] = static_cast<std::int16_t>(x[i] >> 6);
        for (std::int32_t j = 0; j <= 10; ++j) P_CORR[j] = dot16(y, y + MIN_LAG + j, pitchWindow(j));
        for (std::int32_t j = 11; j < NUM_LAGS; ++j)
            P_CORR[j] = DOT16_BY_8[(pitchWindow(j) + 7) / 8](y, y + MIN_LAG + j);
    } else {
        std::uint32_t y[FRAME_LEN];
        for (std::int32_t i = 0; i < FRAME_LEN; ++i) y[i] = static_cast<std::uint32_t>(x[i] >> 6);
        for (std::int32_t j = 0; j < NUM_LAGS; ++j) P_CORR[j] = dot32(y, y + MIN_LAG + j, pitchWindow(j));
    }
    // The strongest local maximum, judged by the sum over it and its two neighbours; the
    // first one wins a tie.
    std::int32_t best = INT32_MIN;
    std::int32_t bestJ = -1;
    for (std::int32_t j = 1; j < NUM_LAGS - 1; ++j) {
        std::int32_t c = P_CORR[j];
        std::int32_t s =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(P_CORR[j - 1]) + static_cast<std::uint32_t>(c) +
                                      static_cast<std::uint32_t>(P_CORR[j + 1]));
        if (s > best && c > P_CORR[j - 1] && c > P_CORR[j + 1]) {
            bestJ = j;
            best = s;
        }
    }
    std::int32_t period = bestJ >= 0 ? MIN_LAG + bestJ : LAST_PERIOD;
    std::int32_t v = best >> 10;
    if (v > 99) {
        LAST_VOICENESS = v < 1024 ? v : 1024;
        return period;
    }
    // An unvoiced frame keeps the previous period.
    LAST_VOICENESS = 0;
    return LAST_PERIOD;
}

void Lpc::decode(std::int32_t* frame, float* a) {
    decodeFrom(frame, a, [frame](std::int32_t n) { return frame[n]; });
}
