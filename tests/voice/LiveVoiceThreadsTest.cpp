// The live voice between its two threads: the real-time thread runs process() without a pause
// while the control thread switches effects 20,000 times and frees what the switches retire.
// The ThreadSanitizer run of `make test` runs it too, so a handover between the threads that is
// not ordered by its atomics fails there.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "LiveTestUtil.h"
#include "voice/FxTable.h"
#include "voice/LiveVoice.h"
#include "voice/SoftLimiter.h"

namespace {

TEST(LiveVoiceThreads, TwentyThousandSwitchesAgainstProcessOnTheRealTimeThread) {
    constexpr std::int32_t BLOCK = 256, SWITCHES = 20000;
    LiveVoice voice;
    ASSERT_TRUE(voice.prepare(48000, BLOCK));
    std::vector<std::int32_t> live;
    for (std::int32_t fx = 0; fx < FxTable::COUNT; ++fx)
        if (LiveVoice::availableLive(fx)) live.push_back(fx);
    ASSERT_GE(live.size(), 2u);

    const std::vector<float> speech = livetest::upsampled(livetest::normalised(livetest::speech16k(), 0.5f), 3);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> unsound{0}; // samples out of range or not numbers
    std::thread realTime([&] {
        std::vector<float> out(BLOCK);
        std::size_t pos = 0;
        while (!stop.load(std::memory_order_acquire)) {
            if (pos + BLOCK > speech.size()) pos = 0;
            voice.process(speech.data() + pos, out.data(), BLOCK);
            pos += BLOCK;
            for (float v : out)
                if (!(std::fabs(v) <= 1.0f)) unsound.fetch_add(1, std::memory_order_relaxed);
            voice.takeInputPeak();
            blocks.fetch_add(1, std::memory_order_release);
        }
    });

    // Switches at every pace: some between two blocks, some several in one block (the pending
    // chain is replaced before the real-time thread takes it), some while a fade runs.
    std::int32_t selected = voice.effect();
    for (std::int32_t i = 0; i < SWITCHES; ++i) {
        selected = live[static_cast<std::size_t>(i) % live.size()];
        if (selected == voice.effect()) selected = live[(static_cast<std::size_t>(i) + 1) % live.size()];
        ASSERT_TRUE(voice.setEffect(selected)) << i;
        const long seen = blocks.load(std::memory_order_acquire);
        for (long wait = i % 3; wait > 0 && blocks.load(std::memory_order_acquire) < seen + wait;)
            std::this_thread::yield();
        if (i % 2 == 0) voice.collect();
        (void)voice.latencyMs();
    }
    // The real-time thread catches up with the last switch: a few blocks more.
    const long end = blocks.load(std::memory_order_acquire) + 64;
    while (blocks.load(std::memory_order_acquire) < end) {
        voice.collect();
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    realTime.join();
    voice.collect();

    EXPECT_EQ(voice.effect(), selected);
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_GE(blocks.load(), 64);
}

} // namespace
