#pragma once
// Measuring a live session in the private PipeWire session: a test signal of noise bursts is
// played into the fake microphone while one two-channel recorder node takes what the session
// hears (the fake microphone's output, left) and what it sends (the virtual microphone's output,
// right) in the same graph cycles; the delay between the channels is what the session adds.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PrivatePipeWire.h"
#include "core/LiveSession.h"

namespace livetest {

struct Recording {
    std::vector<float> heard; // what the session captured
    std::vector<float> sent;  // what the virtual microphone gave
    Osp::Core::LiveCounters counters;
    std::string error; // empty when the run worked
};

// 48 kHz mono noise bursts (30 to 60 ms, gaps of 80 to 200 ms), seconds long, written as a
// float WAV file; the same file for the same seed.
void writeBursts(const std::string& path, double seconds, std::uint32_t seed);

// Runs processor on session at the forced quantum while bursts (a file of writeBursts) play,
// recording both sides at the graph's rate (48000 unless forced otherwise) for seconds, or while
// during() runs when one is given (it may change the graph meanwhile).
Recording record(PrivatePipeWire& pw, Osp::Core::LiveSession& session, Osp::Core::LiveProcessor& processor,
                 std::int32_t quantum, const std::string& bursts, double seconds,
                 const std::function<void()>& during = nullptr, std::int32_t rate = 48000);

// The delay of sent behind heard in samples, by cross-correlation of the waveforms over lags of
// 0 to maxLag (coarse on the envelopes, then exact); corr receives the normalised peak.
std::int32_t waveformLag(const std::vector<float>& heard, const std::vector<float>& sent, std::int32_t maxLag,
                         double* corr);
// The delay in milliseconds between the envelopes (1 ms resolution), for effects that change
// the waveform; corr receives the normalised peak.
double envelopeLagMs(const std::vector<float>& heard, const std::vector<float>& sent, double maxMs, double* corr);
double rms(const std::vector<float>& x);

} // namespace livetest
