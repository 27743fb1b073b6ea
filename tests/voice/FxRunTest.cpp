// Running an effect to its end (FxRun): the step bound of a stalling effect, and every
// effect when one of its array allocations fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "VoiceTestUtil.h"
#include "voice/FxRun.h"
#include "voice/FxTable.h"
#include "voice/WavProc.h"
#include "voice/WpMicPostProc.h"

using voicetest::makeSamples;
using voicetest::pattern;
using voicetest::runEffect;
using voicetest::Samples;
using voicetest::toVector;

namespace {

// An effect that never gets past a fixed progress.
class StallingFx : public WavProc {
public:
    explicit StallingFx(std::int32_t at) : at(at) {}
    void doInit() override { dst = newArr<std::int32_t>(arrLen(src)); }
    std::int32_t doProcess() override { return at; }
    void doCleanup() override {}
    std::int32_t at;
};

// Every effect of the catalogue (Robot and Intonation flip with a fixed seed) and the
// microphone post-processing.
std::unique_ptr<WavProc> makeEffect(std::int32_t index) {
    if (index == FxTable::COUNT) return std::make_unique<WpMicPostProc>();
    std::unique_ptr<WavProc> fx(FxTable::createWavProc(index));
    fx->setSeed(3);
    return fx;
}

} // namespace

TEST(FxRun, StallingEffectFailsAfterTheStepBound) {
    Samples in = makeSamples(pattern(1000));
    for (std::int32_t at : {0, 700}) {
        StallingFx fx(at);
        std::vector<std::int32_t> progress;
        EXPECT_EQ(runEffect(fx, in.get(), &progress), nullptr) << at;
        EXPECT_EQ(static_cast<std::int64_t>(progress.size()), FxRun::maxSteps(1000)) << at;
        EXPECT_EQ(progress.back(), at);
        EXPECT_EQ(fx.getLastProgress(), WavProc::PROGRESS_IDLE) << at; // cleaned up
    }
    EXPECT_EQ(FxRun::maxSteps(0), 1025);
    EXPECT_EQ(FxRun::maxSteps(160000), 10000 + 1025);
}

TEST(FxRun, EveryEffectRefusesTheRunWhenAnAllocationFails) {
    // Long enough for the fades of the post-processing and a few grains and frames.
    Samples in = makeSamples(pattern(5000));
    for (std::int32_t index = 0; index <= FxTable::COUNT; ++index) {
        std::unique_ptr<WavProc> fx = makeEffect(index);
        std::int64_t before = arrAllocCount();
        Samples reference = runEffect(*fx, in.get());
        ASSERT_TRUE(reference) << index;
        const std::int64_t allocs = arrAllocCount() - before;
        ASSERT_GE(allocs, 2) << index; // the input copy and the output at least
        for (std::int64_t n = 1; n <= allocs; ++n) {
            failArrAllocAt(static_cast<std::int32_t>(n));
            before = arrAllocCount();
            std::vector<std::int32_t> progress;
            Samples out = runEffect(*fx, in.get(), &progress);
            failArrAllocAt(0);
            EXPECT_GE(arrAllocCount() - before, n) << index << " allocation " << n; // it was met
            EXPECT_EQ(out, nullptr) << index << " allocation " << n;
            EXPECT_EQ(fx->getLastProgress(), WavProc::PROGRESS_IDLE) << index << " allocation " << n;
            // The effect is not harmed: the next run gives the same result as before.
            Samples again = runEffect(*fx, in.get());
            ASSERT_TRUE(again) << index << " allocation " << n;
            EXPECT_EQ(toVector(again.get()), toVector(reference.get())) << index << " allocation " << n;
        }
    }
}

TEST(FxRun, RunOwnedGivesTheSameResultsWithoutCopyingTheInput) {
    Samples in = makeSamples(pattern(5000));
    for (std::int32_t index = 0; index <= FxTable::COUNT; ++index) {
        std::unique_ptr<WavProc> fx = makeEffect(index);
        Samples reference = runEffect(*fx, in.get());
        ASSERT_TRUE(reference) << index;
        std::int64_t before = arrAllocCount();
        Samples copied = runEffect(*fx, in.get());
        const std::int64_t copying = arrAllocCount() - before;
        std::int32_t* given = newArrCopy(in.get(), arrLen(in.get()));
        before = arrAllocCount();
        Samples owned(FxRun::runOwned(*fx, given, 8000));
        EXPECT_EQ(arrAllocCount() - before, copying - 1) << index; // all but the input copy
        ASSERT_TRUE(owned) << index;
        EXPECT_EQ(toVector(owned.get()), toVector(reference.get())) << index;
        EXPECT_EQ(fx->getLastProgress(), WavProc::PROGRESS_IDLE) << index;

        // A run that fails releases the input as well (the sanitizer build checks for leaks).
        failArrAllocAt(1);
        Samples failed(FxRun::runOwned(*fx, newArrCopy(in.get(), 5), 8000));
        failArrAllocAt(0);
        EXPECT_EQ(failed, nullptr) << index;
        EXPECT_EQ(fx->getLastProgress(), WavProc::PROGRESS_IDLE) << index;
        EXPECT_EQ(FxRun::runOwned(*fx, nullptr, 8000), nullptr) << index;
    }
}
