#pragma once
// LiveHighBand: the band above the vocoder's on a stream, rebuilt from the vocoder's excitation
// (the streaming form of VocoderHighBand, for LiveBandSplit).
//
// Algorithm: the live vocoder runs at inner (8000 or 16000 Hz) on the input taken down from the
// graph's rate; this class makes what lies above inner / 2 at the graph's rate. The input's band
// above the split is measured per 20 ms frame: the input through a high-pass at the split (a
// Butterworth of order 16, eight biquads, at SPLIT x inner / 2, where the up-sampler of the
// vocoder's output stops passing), its energy summed over the input samples the vocoder's frame
// stands for (the frame's place at the graph's rate, earlier by the down-sampler's delay). When
// the vocoder has rebuilt a frame, frame() makes the frame's excitation at the graph's rate from
// what the vocoder used, sample by sample: a pulse train of the same periods (in time: period x
// rate / inner) with the vocoder's 4 ms ramp, mixed with noise by the frame's voicing weight;
// it goes through the same high-pass (its state carried from frame to frame) and is brought to
// the level the input's high band had, in the same proportion to the frame's rebuilt low band as
// the input's high band was to its low band (capped at MAX_RATIO; a frame of silence, where
// there is no proportion, keeps the last frame's). Within the frame it follows
// the vocoder's gain as the rebuilt low band does: the gain gliding linearly from the previous
// frame's to the frame's, times the low band's level per unit of gain in the frame (its energy
// divided by the mean square of the glide); so both bands rise and fall together, also where a
// frame starts from silence or its filter's gain jumps. The frames are placed at
// the graph's rate as the offline effect places them (frame f from f x rate / 50); add() adds
// them to the vocoder's output stream at a fixed offset, the delay of that stream behind the
// frames' time (the up-sampler's delay and the vocoder's frame) less the high-pass's group delay
// in the middle of the band, so that both bands line up.
//
// The values are in 16-bit units, as the vocoder's; add() scales by the caller's factor. The
// noise comes from Rnd(seed), so a stream's output depends only on its input. Everything is made
// by the constructor (ready() says whether it could); input(), frame() and add() allocate
// nothing, take no lock and do not depend on how the stream is cut into calls, provided the
// frames are rebuilt after the input they stand for has been given (LiveBandSplit's order).

#include <complex>
#include <cstdint>

#include "fmk/Rnd.h"

class LiveHighBand {
public:
    static constexpr double SPLIT = 0.94;    // the split, as a fraction of inner / 2
    static constexpr float MAX_RATIO = 4.0f; // the largest high-to-low level ratio carried over
    static constexpr std::int32_t SECTIONS = 8;

    // A high band at rate above the vocoder's inner rate (8000 or 16000, rate > inner). The
    // input's frames start downDelay input samples early (the down-sampler's delay, in samples
    // at rate); add()'s stream lags the frames' time by outDelay samples at rate. frameMax is the
    // most input samples given before the frame they complete is rebuilt, beyond the frame
    // itself (what a pass of the caller holds).
    LiveHighBand(std::int32_t rate, std::int32_t inner, std::int32_t seed, std::int32_t downDelay, double outDelay,
                 std::int32_t frameMax);
    ~LiveHighBand();
    LiveHighBand(const LiveHighBand&) = delete;
    LiveHighBand& operator=(const LiveHighBand&) = delete;

    bool ready() const { return ok; }
    // The next n input samples at rate (floats at full scale 1.0).
    void input(const float* x, std::int32_t n) noexcept;
    // The vocoder's next frame: the excitation period of each of its innerLen samples (in
    // samples at inner), the frame's voicing weight (0..1024), the energies of the frame's input
    // and of its rebuilt output (16-bit units, at inner), and the vocoder's gain gliding across
    // the frame from fromGain to toGain.
    void frame(const std::int32_t* periods, std::int32_t innerLen, std::int32_t weight, double lowIn, double lowOut,
               float fromGain, float toGain) noexcept;
    // Adds the next n samples of the high band, times scale, to out.
    void add(float* out, std::int32_t n, float scale) noexcept;
    // Samples add() had to leave out because their frame was not made yet (none when the
    // caller keeps the order above).
    std::int64_t late() const { return missing; }

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
    };
    // The high-pass's frequency response at w radians per sample.
    std::complex<double> response(double w) const;
    // One sample through the high-pass with state s (SECTIONS x 2 words).
    double highPass(double x, double* s) const noexcept;
    std::int64_t frameStart(std::int64_t f) const { return f * rate / 50; }

    std::int32_t rate;
    std::int32_t inner;
    Rnd rnd;
    Biquad hp[SECTIONS];
    double inState[2 * SECTIONS];
    double excState[2 * SECTIONS];
    std::int32_t ramp; // the pulse's ramp, in samples at rate
    std::int32_t phase;

    // The input's high-band energy per frame, in a ring of FRAMES.
    static constexpr std::int32_t FRAMES = 8;
    double energy[FRAMES];
    std::int64_t inAt;      // the frames' time of the next input sample
    std::int64_t inFrame;   // the frame it falls in
    std::int64_t inNextAt;  // where that frame ends
    std::int64_t nextFrame; // the frame frame() makes next
    double lastRatio;       // the last frame's high-to-low ratio

    // The rebuilt band, by the frames' time, in a ring.
    float* ring;
    std::uint32_t ringMask;
    std::int64_t made;   // the frames' time up to which the ring holds the band
    std::int64_t outAt;  // the frames' time of add()'s next sample (negative at the start)
    double* exc;         // one frame's excitation
    std::int32_t excCap; // its capacity
    std::int64_t missing;
    bool ok;
};
