#pragma once
// A lock-free single-producer, single-consumer queue of float samples between two real-time
// callbacks (the capture stream writes, an output stream reads). The memory is allocated once by
// the constructor; write() and read() allocate nothing, take no lock and are wait-free. The two
// positions count frames modulo 2^32 (unsigned wrap-around), so the fill level is always
// write position - read position.

#include <atomic>
#include <cstdint>
#include <vector>

namespace Osp::Pipewire {

class SampleFifo {
public:
    // Room for capacity frames, rounded up to a power of two (at least 2).
    explicit SampleFifo(std::uint32_t capacity);
    SampleFifo(const SampleFifo&) = delete;
    SampleFifo& operator=(const SampleFifo&) = delete;

    std::uint32_t capacity() const { return mask_ + 1; }
    // Producer: appends up to n frames; returns how many fitted (the rest is dropped).
    std::uint32_t write(const float* in, std::uint32_t n) noexcept;
    // Consumer: takes up to n frames; returns how many there were.
    std::uint32_t read(float* out, std::uint32_t n) noexcept;
    // Frames waiting; exact on either side, a recent value from any other thread.
    std::uint32_t size() const noexcept;
    // Consumer: drops everything waiting.
    void clear() noexcept;
    // Consumer: drops the oldest n frames (fewer when fewer wait); how many it dropped.
    std::uint32_t discard(std::uint32_t n) noexcept;

private:
    std::vector<float> buf_;
    std::uint32_t mask_;
    std::atomic<std::uint32_t> writePos_{0};
    std::atomic<std::uint32_t> readPos_{0};
};

} // namespace Osp::Pipewire
