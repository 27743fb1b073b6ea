#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "VoiceTestUtil.h"
#include "support/ReportLog.h"
#include "voice/WavProc.h"

using voicetest::makeSamples;
using voicetest::Samples;
using voicetest::toVector;

namespace {

// An effect that reports a scripted sequence of progress values and counts its hooks.
class ScriptedFx : public WavProc {
public:
    explicit ScriptedFx(std::vector<std::int32_t> script) : script(std::move(script)) {}
    void doInit() override {
        ++inits;
        step = 0;
        dst = newArr<std::int32_t>(arrLen(src) + 1);
        for (std::int32_t i = 0; i < arrLen(dst) - 1; ++i) dst[i] = src[i] * 2;
    }
    std::int32_t doProcess() override {
        ++processes;
        return script[step++ % script.size()];
    }
    void doCleanup() override { ++cleanups; }
    const std::int32_t* source() const { return src; }

    std::vector<std::int32_t> script;
    size_t step = 0;
    int inits = 0, processes = 0, cleanups = 0;
};

} // namespace

TEST(WavProc, RunsInitProcessGetResult) {
    Samples in = makeSamples({1, 2, 3});
    ScriptedFx fx({500, 1024});
    EXPECT_EQ(fx.getLastProgress(), -1);
    fx.init(in.get(), 8000);
    EXPECT_EQ(fx.getLastProgress(), 0);
    EXPECT_EQ(fx.getSrate(), 8000);
    EXPECT_NE(fx.source(), in.get()); // the effect works on its own copy
    in.get()[0] = 99;
    EXPECT_EQ(fx.source()[0], 1);
    EXPECT_EQ(fx.process(), 500);
    EXPECT_EQ(fx.process(), 1024);
    Samples out(fx.getResult());
    EXPECT_EQ(toVector(out.get()), (std::vector<std::int32_t>{2, 4, 6, 0}));
    EXPECT_EQ(fx.getLastProgress(), -1);
    EXPECT_EQ(fx.cleanups, 1);
    EXPECT_EQ(fx.source(), nullptr);

    // The same object runs again.
    fx.init(in.get(), 8000);
    EXPECT_EQ(fx.process(), 500);
    EXPECT_EQ(fx.process(), 1024);
    Samples again(fx.getResult());
    EXPECT_EQ(toVector(again.get()), (std::vector<std::int32_t>{198, 4, 6, 0}));
}

TEST(WavProc, InitOwnedRunsOnTheArrayItself) {
    // The effect takes the array over: no copy, and it goes with the run, whatever its end
    // (the leak checker of the sanitizer build sees one that stays behind).
    for (bool refusedDst : {false, true}) {
        ScriptedFx fx({1024});
        std::int32_t* in = makeSamples({1, 2, 3}).release();
        if (refusedDst) failArrAllocAt(1);
        fx.initOwned(in, 8000);
        failArrAllocAt(0);
        EXPECT_EQ(fx.inits, 1) << refusedDst;
        EXPECT_EQ(fx.getLastProgress(), 0) << refusedDst;
        if (refusedDst) {
            EXPECT_EQ(fx.source(), nullptr);
            EXPECT_EQ(fx.process(), -1);
            EXPECT_EQ(fx.getResult(), nullptr);
            continue;
        }
        EXPECT_EQ(fx.source(), in);
        EXPECT_EQ(fx.process(), 1024);
        Samples out(fx.getResult());
        EXPECT_EQ(toVector(out.get()), (std::vector<std::int32_t>{2, 4, 6, 0}));
        EXPECT_EQ(fx.source(), nullptr);
    }
    // Without an array the run is refused at its first step.
    ScriptedFx none({1024});
    none.initOwned(nullptr, 8000);
    EXPECT_EQ(none.inits, 0);
    EXPECT_EQ(none.process(), -1);
    EXPECT_EQ(none.getLastProgress(), -1);
}

TEST(WavProc, CleanUpWhenIdleIsHarmless) {
    ScriptedFx fx({1024});
    fx.cleanUp();
    fx.cleanUp();
    EXPECT_EQ(fx.getLastProgress(), -1);
    Samples in = makeSamples({5});
    fx.init(in.get(), 8000);
    fx.cleanUp(); // a pause in the middle of a run
    EXPECT_EQ(fx.getLastProgress(), -1);
    EXPECT_EQ(fx.getResult(), nullptr); // nothing to hand out
}

TEST(WavProc, IllegalCallsAndProgressLeaveTheEffectIdle) {
    Samples in = makeSamples({1, 2});
    struct Case {
        const char* what;
        std::vector<std::int32_t> script;
        int goodSteps;      // steps accepted before the refused one
        const char* report; // what the refusal tells the report sink
    };
    for (const Case& c : std::vector<Case>{
             {"progress backwards", {600, 300}, 1, "WavProc: Illegal progress returned!"},
             {"progress beyond 1024", {1025}, 0, "WavProc: Illegal progress returned!"},
             {"process after finishing", {1024}, 1, "WavProc: Call to process() in illegal state!"},
         }) {
        ScriptedFx fx(c.script);
        fx.init(in.get(), 8000);
        for (int i = 0; i < c.goodSteps; ++i) EXPECT_GT(fx.process(), 0) << c.what;
        testsupport::ReportLog log;
        EXPECT_EQ(fx.process(), -1) << c.what;
        EXPECT_EQ(log.lines, std::vector<std::string>{c.report}) << c.what;
        EXPECT_EQ(fx.getLastProgress(), -1) << c.what;
        EXPECT_EQ(fx.source(), nullptr) << c.what;
        EXPECT_EQ(fx.getResult(), nullptr) << c.what;
    }
    // A refused step when idle does not reach the derived class.
    ScriptedFx idle({1024});
    EXPECT_EQ(idle.process(), -1);
    EXPECT_EQ(idle.processes, 0);
}

TEST(WavProc, RunWithoutItsBuffersIsRefusedAtTheFirstStep) {
    // The processing screen inits an idle effect and steps a started one: after an init
    // short of memory the effect counts as started, and its first step reports the failure.
    Samples in = makeSamples({1, 2});
    for (std::int32_t failing : {1, 2}) { // the input copy, then dst
        ScriptedFx fx({1024});
        failArrAllocAt(failing);
        fx.init(in.get(), 8000);
        failArrAllocAt(0);
        EXPECT_EQ(fx.inits, failing - 1) << failing; // no doInit without the input copy
        EXPECT_EQ(fx.getLastProgress(), 0) << failing;
        EXPECT_EQ(fx.source(), nullptr) << failing;
        EXPECT_EQ(fx.process(), -1) << failing;
        EXPECT_EQ(fx.processes, 0) << failing;
        EXPECT_EQ(fx.getLastProgress(), -1) << failing;
        EXPECT_EQ(fx.getResult(), nullptr) << failing;
    }
}

TEST(WavProc, CopyStretchedHalfSteps) {
    std::vector<std::int32_t> sv = {0, 100, -50, 7, 8, 1000, -1000, 3, 2, 1, 40, 99};
    Samples s = makeSamples(sv);
    Samples d = makeSamples(std::vector<std::int32_t>(22, -7));
    EXPECT_EQ(WavProc::copyStretched(s.get(), 0, 10, d.get(), 0, 20), 512);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(d.get()[2 * k], sv[k]) << k;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(d.get()[2 * k + 1], (sv[k] + sv[k + 1] + 1) >> 1) << k;
    EXPECT_EQ(d.get()[21], -7); // d1 is the last index written
}

TEST(WavProc, CopyStretchedGeneralSteps) {
    // Compressing 0..8 onto 0..3: step = (8 << 10) / 3 = 2730, positions truncate.
    Samples s = makeSamples({0, 1024, 2048, 3072, 4096, 5120, 6144, 7168, 8192, 9216});
    Samples d = makeSamples({0, 0, 0, 0, 0});
    EXPECT_EQ(WavProc::copyStretched(s.get(), 0, 8, d.get(), 1, 4), 2730);
    // d[i] = (s[k] * (1024 - f) + 512 + s[k + 1] * f) >> 10 with p = 0, 2730, 5460, 8190.
    EXPECT_EQ(toVector(d.get()), (std::vector<std::int32_t>{0, 0, 2730, 5460, 8190}));
    // A source range starting inside the buffer.
    Samples d2 = makeSamples({0, 0, 0});
    EXPECT_EQ(WavProc::copyStretched(s.get(), 2, 3, d2.get(), 0, 2), 512);
    EXPECT_EQ(toVector(d2.get()), (std::vector<std::int32_t>{2048, 2560, 3072}));
    // Rounding of negative values goes down (arithmetic shift).
    Samples neg = makeSamples({-1, -2, 0});
    Samples d3 = makeSamples({0, 0, 0});
    WavProc::copyStretched(neg.get(), 0, 1, d3.get(), 0, 2);
    EXPECT_EQ(toVector(d3.get()), (std::vector<std::int32_t>{-1, -1, -2})); // -1.0, -1.0, -1.5 rounded down
}

TEST(WavProc, CopyStretchedLongRangesMatchTheFormula) {
    // Long ranges take the vector path where the processor has one: same values as the
    // formula d[i] = (s[k] x (1024 - f) + 512 + s[k+1] x f) >> 10, for every length and step.
    std::mt19937 gen(7);
    std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
    std::vector<std::int32_t> sv(5000);
    for (auto& v : sv) v = sample(gen);
    Samples s = makeSamples(sv);
    for (auto [s0, s1, d0, d1] : std::vector<std::array<std::int32_t, 4>>{
             {0, 799, 0, 399}, {10, 700, 3, 802}, {100, 4999, 0, 3999}, {7, 30, 0, 8}, {0, 8, 0, 8}, {5, 6, 0, 100}}) {
        std::vector<std::int32_t> expected(d1 + 1, -1);
        std::int32_t step = ((s1 - s0) << 10) / (d1 - d0);
        std::int32_t p = s0 << 10;
        for (std::int32_t i = d0; i <= d1; ++i, p += step) {
            std::int32_t k = p >> 10, f = p & 1023;
            expected[i] = (sv[k] * (1024 - f) + 512 + (f ? sv[k + 1] * f : 0)) >> 10;
        }
        Samples d = makeSamples(std::vector<std::int32_t>(d1 + 1, -1));
        EXPECT_EQ(WavProc::copyStretched(s.get(), s0, s1, d.get(), d0, d1), step);
        EXPECT_EQ(toVector(d.get()), expected) << s0 << ".." << s1 << " onto " << d0 << ".." << d1;
    }
}

TEST(WavProc, AddCrossFadedBlendsThenCopies) {
    std::vector<std::int32_t> sv = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    std::vector<std::int32_t> dv = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 5};
    Samples s = makeSamples(sv);
    Samples d = makeSamples(dv);
    EXPECT_EQ(WavProc::addCrossFaded(s.get(), 0, d.get(), 0, 4, 10), 8192);
    std::vector<std::int32_t> expected = dv;
    for (int i = 0; i <= 4; ++i) expected[i] = (8192 * (sv[i] * i + dv[i] * (4 - i))) >> 15;
    for (int i = 5; i < 10; ++i) expected[i] = sv[i];
    EXPECT_EQ(toVector(d.get()), expected);
    EXPECT_EQ(d.get()[0], 1000); // the fade starts on the old content
    EXPECT_EQ(d.get()[4], 50);   // and ends exactly on the new one
    EXPECT_EQ(d.get()[10], 5);   // nothing beyond len - 1

    // Offsets, and a gain that does not divide 32768 evenly (32768 / 3 = 10922).
    Samples s2 = makeSamples({0, 0, 3000, 3000, 3000, 3000, 3000});
    Samples d2 = makeSamples({7, 3000, 3000, 3000, 3000, 7});
    EXPECT_EQ(WavProc::addCrossFaded(s2.get(), 2, d2.get(), 1, 3, 4), 10922);
    EXPECT_EQ(toVector(d2.get()), (std::vector<std::int32_t>{7, 2999, 2999, 2999, 2999, 7}));

    // A copy length not beyond the fade (len <= n) copies nothing, but the fade still covers
    // all n + 1 samples.
    for (std::int32_t len : {4, 2, 0}) {
        Samples d3 = makeSamples(dv);
        WavProc::addCrossFaded(s.get(), 0, d3.get(), 0, 4, len);
        std::vector<std::int32_t> fadedOnly = dv;
        for (int i = 0; i <= 4; ++i) fadedOnly[i] = (8192 * (sv[i] * i + dv[i] * (4 - i))) >> 15;
        EXPECT_EQ(toVector(d3.get()), fadedOnly) << len;
    }
}
