#pragma once
// A running-mean filter over a window of 2^bits samples, used as a high-pass: the output is
// the input delayed by half a window minus the mean of the last window (including the newest
// sample), clamped to 16 bits. The output lags the input by half a window. The filter keeps
// its state between calls, so consecutive calls filter one continuous stream.

#include <cstdint>

class MeanFilter {
public:
    // Window lengths above 2^24 samples are not supported: such a filter (and one with
    // negative bits) has no window and outputs zeros.
    explicit MeanFilter(std::int32_t bits);
    virtual ~MeanFilter();
    MeanFilter(const MeanFilter&) = delete;
    MeanFilter& operator=(const MeanFilter&) = delete;

    // Filters count samples in[inOfs ..] into out[outOfs ..]; in and out may be the same
    // array at the same offset.
    virtual void highpass(std::int32_t* in, std::int32_t inOfs, std::int32_t* out, std::int32_t outOfs,
                          std::int32_t count);

    static void static_ctor() {}
    static void static_dtor() {}

    // False for a filter without a window (unsupported length, or its buffer could not be
    // allocated): it outputs zeros.
    bool hasWindow() const { return ring != nullptr; }
    std::int32_t getPos() const { return pos; }
    std::int32_t getSum() const { return sum; }

private:
    std::int32_t bits;
    std::int32_t size;
    std::int32_t mask;
    std::int32_t half;
    std::int32_t* ring; // the last size inputs, owned
    std::int32_t pos;   // samples fed in so far
    std::int32_t sum;   // running sum of ring
};
