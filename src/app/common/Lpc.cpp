/*
 * Analyses frames of samples into prediction coefficients, a gain, a period and a voicing level,
 * and filters an excitation back into sound. encode() runs the analysis in a fixed order:
 * autocorrelation, then coefficients and gain, then period. excitation() yields one source value
 * per call, and decode() filters a whole frame in place. The scratch arrays, filter memory and
 * counters are static, so one stream can be handled at a time, and init() has to come before the
 * first frame of each.
 */
#include "Lpc.h"

#include <cmath>

#include "Trunc.h"
#include "fmk/GnoArray.h"

std::int32_t* Lpc::P_CORR = nullptr;
std::int32_t Lpc::LAST_PERIOD = 0;
std::int32_t Lpc::LAST_VOICENESS = 0;
float* Lpc::TEMP_R = nullptr;
float* Lpc::TEMP_A = nullptr;
float* Lpc::DEL_BUF = nullptr;
std::int32_t Lpc::DEL_OFS = 0;
std::int32_t Lpc::excOfs = 0;

// Integer sums and products below run on unsigned 32-bit words: the same values as 32-bit
// signed arithmetic wherever that does not overflow, and a defined wrap-around where it would.

void Lpc::static_ctor() {
    // Only missing arrays are allocated, so a repeated call keeps the existing ones and fills any
    // gap left by a failed allocation. The counters are reset either way.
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
    // The null pointers make isReady() false and let a later static_ctor() allocate again.
    P_CORR = nullptr;
    TEMP_R = nullptr;
    TEMP_A = nullptr;
    DEL_BUF = nullptr;
}

bool Lpc::isReady() {
    return P_CORR && TEMP_R && TEMP_A && DEL_BUF;
}

void Lpc::init() {
    if (!isReady()) static_ctor();
    // This must follow static_ctor(), which zeroes the period. An unvoiced first frame then
    // reports 58.
    LAST_PERIOD = 58;
    DEL_OFS = 0;
    excOfs = 0;
    if (DEL_BUF)
        for (std::int32_t i = 0; i < ORDER; ++i)
            DEL_BUF[i] = 0.0f;
}

// a receives ORDER + 1 values. The scratch arrays are used unchecked. LAST_PERIOD still holds the
// previous frame's period while computePeriod() runs and changes only when it returns.
float Lpc::encode(std::int32_t* frame, float* a) {
    computeAutoCorrelation(frame, TEMP_R);
    float gain = computeFilterCoeffs(TEMP_R, a, TEMP_A);
    LAST_PERIOD = computePeriod(frame);
    return gain;
}

// Differencing cancels a constant level: a frame of equal samples gives zeros throughout r, and
// from those a gain of zero.
void Lpc::computeAutoCorrelation(std::int32_t* x, float* r) {
    // First difference of the frame reduced by 8 bits; d[0] = 0 (the running previous value
    // starts at the first sample).
    std::uint32_t d[FRAME_LEN];
    d[0] = 0;
    for (std::int32_t i = 1; i < FRAME_LEN; ++i)
        d[i] = static_cast<std::uint32_t>(x[i] >> 8) - static_cast<std::uint32_t>(x[i - 1] >> 8);
    for (std::int32_t k = 0; k <= ORDER; ++k) {
        std::uint32_t sum = 0;
        for (std::int32_t i = 1; i < FRAME_LEN - k; ++i)
            sum += d[i] * d[i + k];
        r[k] = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(sum)) * (1.0 / 16384.0));
    }
}

// Levinson-Durbin recursion: each round raises the filter order by one, and err is the prediction
// error energy still left. The zero tests keep a silent frame from dividing by zero; its
// coefficients after a[0] all become 0.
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
        // Each new a[j] needs the old a[i - j], hence the detour through tmp. With i = 3, storing
        // a[1] at once would spoil the value a[2] depends on.
        for (std::int32_t j = 1; j < i; ++j) {
            float prod = k * a[i - j];
            tmp[j] = a[j] + prod;
        }
        for (std::int32_t j = 1; j < i; ++j)
            a[j] = tmp[j];
        a[i] = k;
        kk = k * k;
        err = static_cast<float>(static_cast<double>(err) * (1.0 - static_cast<double>(kk)));
    }
    float root = static_cast<float>(std::sqrt(static_cast<double>(err)));
    return static_cast<float>(static_cast<double>(root) * 0.33);
}

std::int32_t Lpc::computePeriod(std::int32_t* x) {
    std::uint32_t y[FRAME_LEN];
    for (std::int32_t i = 0; i < FRAME_LEN; ++i)
        y[i] = static_cast<std::uint32_t>(x[i] >> 6);
    // The window grows from 80 samples at lag 16 and is capped by the frame end (160 - lag).
    for (std::int32_t j = 0; j < NUM_LAGS; ++j) {
        std::int32_t lag = MIN_LAG + j;
        // At j = 10 the window is 130 samples, below the cap of 134; at j = 11 the cap of 133
        // replaces 135. Without it z[i] would run past the frame.
        std::int32_t n = 144 - j < 80 + 5 * j ? 144 - j : 80 + 5 * j;
        const std::uint32_t* z = y + lag;
        std::uint32_t sum = 0;
        for (std::int32_t i = 0; i < n; ++i)
            sum += y[i] * z[i];
        P_CORR[j] = static_cast<std::int32_t>(sum);
    }
    // The strongest local maximum, judged by the sum over it and its two neighbours; the
    // first one wins a tie.
    std::int32_t best = INT32_MIN;
    std::int32_t bestJ = -1;
    for (std::int32_t j = 1; j < NUM_LAGS - 1; ++j) {
        std::int32_t c = P_CORR[j];
        std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(P_CORR[j - 1]) +
                                                   static_cast<std::uint32_t>(c) +
                                                   static_cast<std::uint32_t>(P_CORR[j + 1]));
        if (s > best && c > P_CORR[j - 1] && c > P_CORR[j + 1]) {
            bestJ = j;
            best = s;
        }
    }
    std::int32_t period = bestJ >= 0 ? MIN_LAG + bestJ : LAST_PERIOD;
    // A frame counts as voiced from a peak sum of 102400 (100 * 1024). When no peak was found,
    // best is still INT32_MIN, v is negative and the frame is unvoiced.
    std::int32_t v = best >> 10;
    if (v > 99) {
        LAST_VOICENESS = v < 1024 ? v : 1024;
        return period;
    }
    // An unvoiced frame keeps the previous period.
    LAST_VOICENESS = 0;
    return LAST_PERIOD;
}

// Each period opens with a 32-step ramp from -30720 up to 32768, followed by zeros: a period of 58
// has 26 of them. A period under 32 cuts the ramp short.
std::int32_t Lpc::excitation(std::int32_t period, std::int32_t) {
    if (excOfs >= period) excOfs = 0;
    std::int32_t e = excOfs < 32 ? ((excOfs & 31) - 15) * 2048 : 0;
    excOfs += 1;
    return e;
}

void Lpc::decode(std::int32_t* frame, float* a) {
    float* del = DEL_BUF;
    std::int32_t ofs = DEL_OFS;
    for (std::int32_t n = 0; n < FRAME_LEN; ++n) {
        float e = static_cast<float>(static_cast<double>(frame[n]) * (1.0 / 32768.0));
        // k = 1 takes the most recent output.
        std::int32_t idx = ofs;
        for (std::int32_t k = 1; k <= ORDER; ++k) {
            idx = idx == 0 ? ORDER - 1 : idx - 1;
            float prod = a[k] * del[idx];
            e = e - prod;
        }
        // The slot at ofs held the oldest output, which the last round (k = ORDER) has just read,
        // so it can be overwritten only now.
        del[ofs] = e;
        ofs = ofs == ORDER - 1 ? 0 : ofs + 1;
        frame[n] = truncToInt(static_cast<double>(e) * 32767.0);
    }
    // Keeping the position and DEL_BUF between calls lets the next frame continue the filter
    // without a break.
    DEL_OFS = ofs;
}
