#pragma once
// LiveRobot: the live Robot (mode 1) and Intonation flip (mode 2), a streaming linear-prediction
// vocoder.
//
// Algorithm (the offline WpRobot's, frame by frame on a stream): the input is cut into 20 ms
// frames; as soon as a frame is complete it is analysed with Lpc (filter, gain, pitch period,
// voicing) and rebuilt at once from a pulse train mixed with noise by its voicing, shaped by its
// filter, with gain and period gliding across the frame from the previous frame's values. The
// output is the rebuilt frame, so it lags the input by exactly one frame.
//   mode 1: a constant period of 11.25 ms (90 samples at 8000 Hz, a monotone of about 89 Hz);
//   mode 2: the pitch contour mirrored around the mean period m (period m^2 / analysed, as
//           WpRobot::flippedPeriod). A stream has no whole-clip mean: m is the running mean of
//           the voiced frames' periods, starting from 7.5 ms (the offline sum's 60 samples) as
//           one frame, a plain mean over the first MEAN_FRAMES voiced frames and an exponential
//           one of the same weight after them: it settles on a speaker within seconds and then
//           moves too slowly to follow the intonation it mirrors.
// The analysis is the offline one at 8000 x scale Hz (Lpc.h): the rate must be 8000 or 16000.
// The frame's samples become 16-bit values for it; the rebuilt frame is not clamped (the live
// chain's soft limiter follows) and is brought to the input's level by LEVEL.
//
// The noise comes from Rnd(NOISE_SEED), so a stream's output depends only on its input.
// process() allocates nothing and takes no lock; in and out may be the same buffer.
//
// At a graph's rate other than 8000 and 16000 Hz the vocoder runs inside a band split
// (LiveBandSplit, made by vocoder()), which hands each rebuilt frame's excitation on to the band
// above (LiveHighBand) through setBand().

#include <cstdint>

#include "LiveFx.h"
#include "Lpc.h"
#include "fmk/Rnd.h"

class LiveHighBand;

class LiveRobot final : public LiveFx {
public:
    static constexpr std::int32_t MODE_ROBOT = 1;
    static constexpr std::int32_t MODE_INTONATION_FLIP = 2;
    static constexpr double ROBOT_PERIOD_MS = 11.25; // 90 samples at 8000 Hz
    static constexpr double PRIOR_PERIOD_MS = 7.5;   // 60 samples at 8000 Hz
    static constexpr std::int32_t MEAN_FRAMES = 100; // 2 s of voiced frames
    static constexpr std::int32_t NOISE_SEED = 20120704;
    static constexpr float LEVEL = 0.75f;

    LiveRobot(std::int32_t rate, std::int32_t mode);
    ~LiveRobot() override = default;
    // The vocoder's effect at any graph rate (8000..192000): a LiveRobot at 8000 and 16000 Hz,
    // else a band split around one (LiveBandSplit); null when memory could not be had.
    static LiveFx* vocoder(std::int32_t rate, std::int32_t mode);

    bool ready() const override { return ok; }
    void process(const float* in, float* out, std::int32_t n) noexcept override;
    double latencySamples() const override { return 1.5 * lpc.frameLen(); }

    // The running mean period in samples at the stream's rate (mode 2's m).
    float meanPeriod() const { return mean; }
    // From now on every rebuilt frame's excitation periods, voicing weight and energies go to
    // band (not owned; null for none) as soon as the frame is made.
    void setBand(LiveHighBand* band) { high = band; }

private:
    void runFrame() noexcept;

    Lpc lpc;
    Rnd rnd;
    std::int32_t mode;
    std::int32_t frameLen;
    std::int32_t robotPeriod; // ROBOT_PERIOD_MS in samples
    std::int32_t pos;         // samples of the current frame taken in (and of the last one handed out)
    float inFrame[Lpc::MAX_FRAME_LEN];
    float outFrame[Lpc::MAX_FRAME_LEN];
    std::int32_t frame[Lpc::MAX_FRAME_LEN];
    float coeffs[Lpc::ORDER + 1];
    std::int32_t periods[Lpc::MAX_FRAME_LEN]; // the excitation period of each sample, for high
    LiveHighBand* high;
    float prevGain;
    std::int32_t prevPeriod;
    float mean;
    std::int32_t voicedCount;
    bool ok;
};
