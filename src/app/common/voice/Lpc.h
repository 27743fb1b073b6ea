#pragma once
// Lpc: linear-prediction analysis and resynthesis of 20 ms speech frames (160 samples at
// 8000 Hz).
//
// encode() computes, for one frame, a 10th-order prediction filter A(z) = 1 + a1 z^-1 + ...
// + a10 z^-10 with its gain, and estimates the pitch period (LAST_PERIOD) and a voicing
// strength (LAST_VOICENESS). excitation() yields a pulse train and decode() runs a frame
// through the all-pole synthesis filter 1/A(z). Coefficient arrays hold 11 floats, a[0] = 1.
//
// Everything is static: the class keeps the state of one analysis/synthesis stream (one
// effect runs at a time, on the application thread). static_ctor() creates the working
// arrays and static_dtor() releases them; init() starts a new stream (and creates the
// arrays itself if the class initialiser has not run, so a stream never works on missing
// buffers).
//
// The results are exact to the bit: integer sums are 32-bit with arithmetic shifts, each
// floating-point step keeps its own single or double precision and order, and float results
// are truncated with truncToInt(). Call init() before the first encode() or decode().

#include <cstdint>

#include "Trunc.h"

class Lpc {
public:
    static constexpr std::int32_t FRAME_LEN = 160;
    static constexpr std::int32_t ORDER = 10;
    static constexpr std::int32_t MIN_LAG = 16;
    static constexpr std::int32_t NUM_LAGS = 85; // lags 16..100

    static std::int32_t* P_CORR;        // pitch correlation per lag 16..100 (85 entries)
    static std::int32_t LAST_PERIOD;    // period of the last voiced frame, in samples
    static std::int32_t LAST_VOICENESS; // voicing of the last analysed frame: 0 or 100..1024
    static float* TEMP_R;               // autocorrelation r[0..10] of the current frame
    static float* TEMP_A;               // scratch coefficients of the recursion (11 entries)
    static float* DEL_BUF;              // synthesis filter memory: the last 10 outputs, circular
    static std::int32_t DEL_OFS;        // next write slot of DEL_BUF, 0..9
    static std::int32_t excOfs;         // position inside the current excitation period

    static void static_ctor();
    static void static_dtor();
    // True when the working arrays exist (false only if their allocation failed).
    static bool isReady();

    // Starts a new stream: LAST_PERIOD 58, filter memory and excitation phase cleared.
    static void init();
    // Analyses a frame of 160 samples into a (11 floats); returns the frame gain and leaves
    // LAST_PERIOD and LAST_VOICENESS describing the frame.
    static float encode(std::int32_t* frame, float* a);
    // Filters a frame of 160 samples in place through 1/A(z), continuing the filter memory of
    // the previous call. The results are not clamped.
    static void decode(std::int32_t* frame, float* a);
    // decode() with the input made on the fly: input sample n is next(n), called once per
    // sample in order just before that sample is filtered; the outputs go to frame[0..159].
    // A generator's integer work then overlaps the filter's chain of dependent float steps.
    template <class Next> static void decodeFrom(std::int32_t* frame, const float* a, Next next);
    // The next excitation sample for the given period: each period starts with a 32-sample
    // ramp from -30720 to 32768, then silence. The second argument is not used.
    static std::int32_t excitation(std::int32_t period, std::int32_t unused) {
        (void)unused;
        if (excOfs >= period) excOfs = 0;
        std::int32_t e = excOfs < 32 ? ((excOfs & 31) - 15) * 2048 : 0;
        excOfs += 1;
        return e;
    }

    // r[0..10]: autocorrelation of the first difference of the frame reduced by 8 bits.
    static void computeAutoCorrelation(std::int32_t* x, float* r);
    // Levinson-Durbin recursion from r into a (a[0] = 1), with tmp (11 floats) as scratch;
    // returns the gain.
    static float computeFilterCoeffs(float* r, float* a, float* tmp);
    // Pitch period of the frame (or LAST_PERIOD for an unvoiced one); sets LAST_VOICENESS.
    static std::int32_t computePeriod(std::int32_t* x);
};

template <class Next> void Lpc::decodeFrom(std::int32_t* frame, const float* a, Next next) {
    // The filter memory is held in locals for the frame, y1 the most recent output; the
    // subtractions stay in the order k = 1..10.
    float* del = DEL_BUF;
    std::int32_t ofs = DEL_OFS;
    float y[ORDER + 1];
    for (std::int32_t k = 1; k <= ORDER; ++k) y[k] = del[(ofs + ORDER - k) % ORDER];
    float y1 = y[1], y2 = y[2], y3 = y[3], y4 = y[4], y5 = y[5], y6 = y[6], y7 = y[7], y8 = y[8], y9 = y[9],
          y10 = y[10];
    const float a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6], a7 = a[7], a8 = a[8], a9 = a[9],
                a10 = a[10];
    for (std::int32_t n = 0; n < FRAME_LEN; ++n) {
        float e = static_cast<float>(static_cast<double>(next(n)) * (1.0 / 32768.0));
        e = e - a1 * y1;
        e = e - a2 * y2;
        e = e - a3 * y3;
        e = e - a4 * y4;
        e = e - a5 * y5;
        e = e - a6 * y6;
        e = e - a7 * y7;
        e = e - a8 * y8;
        e = e - a9 * y9;
        e = e - a10 * y10;
        y10 = y9;
        y9 = y8;
        y8 = y7;
        y7 = y6;
        y6 = y5;
        y5 = y4;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = e;
        frame[n] = truncToInt(static_cast<double>(e) * 32767.0);
    }
    // Back into the circular memory, as if each output had been written to the next slot.
    ofs = (ofs + FRAME_LEN) % ORDER;
    const float last[ORDER + 1] = {0.0f, y1, y2, y3, y4, y5, y6, y7, y8, y9, y10};
    for (std::int32_t k = 1; k <= ORDER; ++k) del[(ofs + ORDER - k) % ORDER] = last[k];
    DEL_OFS = ofs;
}
