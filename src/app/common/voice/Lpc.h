#pragma once
// Lpc: linear-prediction analysis and resynthesis of 20 ms speech frames, one stream per object.
//
// encode() computes, for one frame, a 10th-order prediction filter A(z) = 1 + a1 z^-1 + ...
// + a10 z^-10 with its gain, and estimates the pitch period (lastPeriod) and a voicing
// strength (lastVoiceness). excitation() yields a pulse train and decode() runs a frame
// through the all-pole synthesis filter 1/A(z). Coefficient arrays hold 11 floats, a[0] = 1.
//
// An object runs at 8000 x scale samples per second, scale 1 (the recordings' 8000 Hz: frames
// of 160 samples, FRAME_LEN) or 2 (the live effects' 16000 Hz). Every length is in time and so
// scales with it: the frame (20 ms), the pitch lags (2 to 12.5 ms, 80 to 500 Hz), the pitch
// correlation windows, the excitation's ramp (4 ms, the same values in finer steps) and the
// period after init() (7.25 ms); the voicing is that of a frame at 8000 Hz (the correlation
// sums, which grow with the window, divided by the scale). At scale 1 the results are those of
// the classic 8 kHz vocoder to the bit.
//
// The object holds all of its state (no allocation); streams on different objects are
// independent and may run on different threads. Call init() before the first encode() or
// decode() of a stream.
//
// The results are exact to the bit: integer sums are 32-bit with arithmetic shifts, each
// floating-point step keeps its own single or double precision and order, and float results
// are truncated with truncToInt().

#include <cstdint>

#include "Trunc.h"

class Lpc {
public:
    static constexpr std::int32_t FRAME_LEN = 160; // at scale 1
    static constexpr std::int32_t ORDER = 10;
    static constexpr std::int32_t MIN_LAG = 16;  // at scale 1
    static constexpr std::int32_t NUM_LAGS = 85; // lags 16..100 at scale 1
    static constexpr std::int32_t MAX_SCALE = 2;
    static constexpr std::int32_t MAX_FRAME_LEN = FRAME_LEN * MAX_SCALE;
    static constexpr std::int32_t MAX_NUM_LAGS = (NUM_LAGS - 1) * MAX_SCALE + 1;

    // A stream at 8000 x scale samples per second; a scale other than 1 or 2 is taken as 1.
    explicit Lpc(std::int32_t scale = 1);

    // Nothing to make or release (the start-up table calls them as for every class).
    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t getScale() const { return scale; }
    std::int32_t frameLen() const { return frameLength; }

    // Starts a new stream: lastPeriod 58 x scale, filter memory and excitation phase cleared.
    void init();
    // Analyses a frame of frameLen() samples into a (11 floats); returns the frame gain and
    // leaves lastPeriod and lastVoiceness describing the frame.
    float encode(std::int32_t* frame, float* a);
    // Filters a frame of frameLen() samples in place through 1/A(z), continuing the filter
    // memory of the previous call. The results are not clamped.
    void decode(std::int32_t* frame, float* a);
    // decode() with the input made on the fly: input sample n is next(n), called once per
    // sample in order just before that sample is filtered; the outputs go to frame[0..frameLen).
    // A generator's integer work then overlaps the filter's chain of dependent float steps.
    template <class Next> void decodeFrom(std::int32_t* frame, const float* a, Next next);
    // The next excitation sample for the given period: each period starts with a ramp of
    // 32 x scale samples from -30720 in steps of 2048 / scale (to 32768 at scale 1, 33792 at
    // scale 2), then silence. The second argument is not used.
    std::int32_t excitation(std::int32_t period, std::int32_t unused) {
        (void)unused;
        if (excOfs >= period) excOfs = 0;
        std::int32_t e = excOfs < rampLen ? excOfs * 2048 / scale - 30720 : 0;
        excOfs += 1;
        return e;
    }

    // r[0..10]: autocorrelation of the first difference of the frame reduced by 8 bits.
    void computeAutoCorrelation(std::int32_t* x, float* r);
    // Levinson-Durbin recursion from r into a (a[0] = 1), with tmp (11 floats) as scratch;
    // returns the gain.
    static float computeFilterCoeffs(float* r, float* a, float* tmp);
    // Pitch period of the frame (or lastPeriod for an unvoiced one); sets lastVoiceness.
    std::int32_t computePeriod(std::int32_t* x);

    // The stream's state.
    std::int32_t pCorr[MAX_NUM_LAGS]; // pitch correlation per lag from minLag (numLags entries)
    std::int32_t lastPeriod;          // period of the last voiced frame, in samples
    std::int32_t lastVoiceness;       // voicing of the last analysed frame: 0 or 100..1024
    float tempR[ORDER + 1];           // autocorrelation r[0..10] of the current frame
    float tempA[ORDER + 1];           // scratch coefficients of the recursion
    float delBuf[ORDER];              // synthesis filter memory: the last 10 outputs, circular
    std::int32_t delOfs;              // next write slot of delBuf, 0..9
    std::int32_t excOfs;              // position inside the current excitation period

private:
    std::int32_t scale;
    std::int32_t frameLength; // 160 x scale
    std::int32_t minLag;      // 16 x scale
    std::int32_t numLags;     // 84 x scale + 1
    std::int32_t rampLen;     // 32 x scale
};

template <class Next> void Lpc::decodeFrom(std::int32_t* frame, const float* a, Next next) {
    // The filter memory is held in locals for the frame, y1 the most recent output; the
    // subtractions stay in the order k = 1..10.
    float* del = delBuf;
    std::int32_t ofs = delOfs;
    float y[ORDER + 1];
    for (std::int32_t k = 1; k <= ORDER; ++k) y[k] = del[(ofs + ORDER - k) % ORDER];
    float y1 = y[1], y2 = y[2], y3 = y[3], y4 = y[4], y5 = y[5], y6 = y[6], y7 = y[7], y8 = y[8], y9 = y[9],
          y10 = y[10];
    const float a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6], a7 = a[7], a8 = a[8], a9 = a[9],
                a10 = a[10];
    const std::int32_t len = frameLength;
    for (std::int32_t n = 0; n < len; ++n) {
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
    ofs = (ofs + len) % ORDER;
    const float last[ORDER + 1] = {0.0f, y1, y2, y3, y4, y5, y6, y7, y8, y9, y10};
    for (std::int32_t k = 1; k <= ORDER; ++k) del[(ofs + ORDER - k) % ORDER] = last[k];
    delOfs = ofs;
}
