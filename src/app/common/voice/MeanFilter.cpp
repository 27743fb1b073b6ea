/*
 * Subtracts a running mean from a delayed sample, at a cost per sample that does not grow with the
 * window, since highpass() updates the sum from the ring instead of adding it up again.
 */
#include "MeanFilter.h"

#include <algorithm>

#include "fmk/GnoArray.h"

MeanFilter::MeanFilter(std::int32_t b) : bits(b), size(0), mask(-1), half(0), ring(nullptr), pos(0), sum(0) {
    if (b >= 0 && b <= 24) {
        size = 1 << b;
        mask = size - 1;
        half = size / 2;
        ring = newArr<std::int32_t>(size);
        if (!ring) size = 0, mask = -1, half = 0;
    }
}

MeanFilter::~MeanFilter() { deleteArrFunc(ring); }

void MeanFilter::highpass(std::int32_t* in, std::int32_t inOfs, std::int32_t* out, std::int32_t outOfs,
                          std::int32_t count) {
    if (!ring) {
        for (std::int32_t i = 0; i < count; ++i) out[outOfs + i] = 0;
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t x = in[inOfs + i];
        std::int32_t s = pos & mask;
        // Wrapping sum: the window of 16-bit samples never overflows, other input wraps
        // instead of being undefined.
        sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(x) -
                                        static_cast<std::uint32_t>(ring[s]));
        // Stored only after the sum has dropped the oldest sample, which this slot held until now.
        ring[s] = x;
        // With bits = 3 the slot 4 ahead was written 4 samples ago, and the shift divides the sum
        // by 8, rounding down.
        std::int64_t y = static_cast<std::int64_t>(ring[(pos + half) & mask]) - (sum >> bits);
        out[outOfs + i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, -32768, 32767));
        pos = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos) + 1u);
    }
}
