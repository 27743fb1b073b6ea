// The FIFO between the capture callback and an output callback.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pipewire/SampleFifo.h"

using Osp::Pipewire::SampleFifo;

TEST(SampleFifo, KeepsOrderAcrossTheEndAndDropsWhatDoesNotFit) {
    SampleFifo f(100);
    // A request for 100 frames yields a ring of 128, so the room below is worked out from
    // capacity() and not from the requested size.
    EXPECT_EQ(f.capacity(), 128u);
    std::vector<float> in(200), out(200);
    float next = 0, expect = 0;
    // Writes and reads of sizes that walk the positions over the end of the ring many times.
    for (std::uint32_t round = 0; round < 500; round++) {
        // Both sizes stay within 1 to 90. Round 1 writes 38 frames and asks for 54, so that read
        // comes back short with 38.
        const std::uint32_t w = 1 + (round * 37) % 90, r = 1 + (round * 53) % 90;
        for (std::uint32_t i = 0; i < w; i++) in[i] = next + static_cast<float>(i);
        const std::uint32_t room = f.capacity() - f.size();
        const std::uint32_t wrote = f.write(in.data(), w);
        ASSERT_EQ(wrote, std::min(w, room));
        // Only accepted frames advance the sequence; values that did not fit are generated again
        // next round, so the reader must see no gap.
        next += static_cast<float>(wrote);
        const std::uint32_t had = f.size();
        const std::uint32_t got = f.read(out.data(), r);
        ASSERT_EQ(got, std::min(r, had));
        for (std::uint32_t i = 0; i < got; i++) ASSERT_EQ(out[i], expect++) << "round " << round;
    }
    f.clear();
    EXPECT_EQ(f.size(), 0u);
    EXPECT_EQ(f.read(out.data(), 10), 0u);
}

TEST(SampleFifo, OneWriterAndOneReaderOnTwoThreads) {
    SampleFifo f(256);
    constexpr std::uint32_t total = 2000000;
    std::thread writer([&] {
        std::vector<float> block(64);
        std::uint32_t sent = 0;
        while (sent < total) {
            const std::uint32_t n = std::min<std::uint32_t>(1 + sent % 61, total - sent);
            for (std::uint32_t i = 0; i < n; i++) block[i] = static_cast<float>((sent + i) % 4096);
            // A full ring may take fewer than n frames. Values depend only on position, so the
            // next pass rebuilds the unsent tail unchanged.
            sent += f.write(block.data(), n);
        }
    });
    std::vector<float> block(64);
    std::uint32_t seen = 0;
    // Mismatches are collected here because a fatal assertion in the loop would return with the
    // writer still joinable, and destroying such a thread terminates the program.
    bool inOrder = true;
    while (seen < total) {
        const std::uint32_t got = f.read(block.data(), 1 + seen % 47);
        for (std::uint32_t i = 0; i < got; i++) inOrder &= block[i] == static_cast<float>((seen + i) % 4096);
        seen += got;
    }
    writer.join();
    EXPECT_TRUE(inOrder);
}

TEST(SampleFifo, DiscardDropsTheOldestFramesAndNoMoreThanWait) {
    SampleFifo f(16);
    std::vector<float> in(12), out(16);
    for (std::uint32_t i = 0; i < 12; i++) in[i] = static_cast<float>(i);
    // Across the end of the ring: the positions start past it.
    f.write(in.data(), 12);
    f.read(out.data(), 12);
    // With 16 slots, this block fills slots 12 to 15 and then 0 to 7, so discarding five frames
    // crosses the end.
    f.write(in.data(), 12);
    EXPECT_EQ(f.discard(5), 5u);
    EXPECT_EQ(f.size(), 7u);
    ASSERT_EQ(f.read(out.data(), 16), 7u);
    for (std::uint32_t i = 0; i < 7; i++) EXPECT_EQ(out[i], static_cast<float>(5 + i));
    f.write(in.data(), 3);
    EXPECT_EQ(f.discard(10), 3u);
    EXPECT_EQ(f.size(), 0u);
}
