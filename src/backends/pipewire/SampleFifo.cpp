/*
 * Moves blocks of samples between one writing and one reading thread through a ring whose size is
 * a power of two. Each side loads its own position relaxed and the other's with acquire, copies in
 * at most two pieces, then publishes its new position with release, so samples are in place before
 * the other side counts them.
 */
#include "pipewire/SampleFifo.h"

#include <algorithm>

namespace Osp::Pipewire {

namespace {

// A size of 480 gives 512, and 0 or 1 gives 2; the loop stops at 2^31 because another shift would
// overflow to 0.
std::uint32_t powerOfTwoAtLeast(std::uint32_t n) {
    std::uint32_t p = 2;
    while (p < n && p < (1u << 31)) p <<= 1;
    return p;
}

} // namespace

SampleFifo::SampleFifo(std::uint32_t capacity)
    : buf_(powerOfTwoAtLeast(capacity), 0.0f), mask_(static_cast<std::uint32_t>(buf_.size()) - 1) {}

std::uint32_t SampleFifo::write(const float* in, std::uint32_t n) noexcept {
    const std::uint32_t w = writePos_.load(std::memory_order_relaxed);
    const std::uint32_t r = readPos_.load(std::memory_order_acquire);
    const std::uint32_t room = capacity() - (w - r);
    n = std::min(n, room);
    const std::uint32_t at = w & mask_;
    // The copy splits where the ring ends: with capacity 8, w 14 and r 11 there is room for 5, so
    // 4 frames go to slots 6 and 7, then 0 and 1.
    const std::uint32_t first = std::min(n, capacity() - at);
    std::copy(in, in + first, buf_.data() + at);
    std::copy(in + first, in + n, buf_.data());
    writePos_.store(w + n, std::memory_order_release);
    return n;
}

std::uint32_t SampleFifo::read(float* out, std::uint32_t n) noexcept {
    const std::uint32_t r = readPos_.load(std::memory_order_relaxed);
    const std::uint32_t w = writePos_.load(std::memory_order_acquire);
    n = std::min(n, w - r);
    const std::uint32_t at = r & mask_;
    const std::uint32_t first = std::min(n, capacity() - at);
    std::copy(buf_.data() + at, buf_.data() + at + first, out);
    std::copy(buf_.data(), buf_.data() + (n - first), out + first);
    // Released only after the copy, since the writer may overwrite these slots as soon as it sees
    // the new position.
    readPos_.store(r + n, std::memory_order_release);
    return n;
}

std::uint32_t SampleFifo::size() const noexcept {
    // The read position first: it never passes the write position read after it.
    const std::uint32_t r = readPos_.load(std::memory_order_acquire);
    return writePos_.load(std::memory_order_acquire) - r;
}

void SampleFifo::clear() noexcept {
    readPos_.store(writePos_.load(std::memory_order_acquire), std::memory_order_release);
}

std::uint32_t SampleFifo::discard(std::uint32_t n) noexcept {
    const std::uint32_t r = readPos_.load(std::memory_order_relaxed);
    n = std::min(n, writePos_.load(std::memory_order_acquire) - r);
    readPos_.store(r + n, std::memory_order_release);
    return n;
}

} // namespace Osp::Pipewire
