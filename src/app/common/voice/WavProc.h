#pragma once
// WavProc: the base of every voice effect and of the microphone post-processing.
//
// A whole-buffer transformation runs as a sequence of short steps so that the processing
// screen can drive it from the event loop and draw progress in between:
//   init(samples, 8000)      copies the input into src, progress 0, calls doInit()
//                            (initOwned takes the caller's array over as src instead)
//   process()                one step: doProcess(), returns progress 0..1024
//   getResult()              dst, handed to the caller, then cleanUp() (idle)
//   cleanUp()                idle again (progress -1), releases the run's buffers
// Progress -1 means idle. A process() call in the finished state, or a derived class
// reporting a progress value that goes backwards or beyond 1024, is reported through exc(),
// which cleans the effect up; process() then returns -1 and performs nothing, so the caller
// sees the effect is idle and that no output is available.
//
// Out of memory: when init cannot allocate the input copy, or doInit() leaves dst or any of
// the run's working state (doReady() false) unallocated, the run is refused: init releases
// all of it (progress stays 0, as after any init), and the first process() returns -1 and
// leaves the effect idle; getResult() gives null. No effect ever hands out silence in place
// of a result it could not make.
//
// Contract for derived classes: doInit() allocates dst (newArr<std::int32_t>) and the run's
// working state, with allocations that return null on failure (newArr, new (std::nothrow));
// doReady() tells whether all of that state is there; doProcess() does one bounded piece of
// work and returns the progress reached (1024 exactly when dst is complete); doCleanup()
// releases the run's working state but not src or dst, and copes with state that was never
// allocated. Derived destructors release their own per-run buffers (the base destructor
// does not call doCleanup()).
//
// Sample buffers are length-prefixed arrays of std::int32_t (fmk/GnoArray.h, arrLen) holding
// 16-bit PCM values at the run's rate: 8000 Hz on the classic road, where every effect gives
// exactly the values it was designed to, or any rate from MIN_RATE to MAX_RATE, where an effect
// sets its lengths in time (atRate) and so sounds the same at the higher rate. Floating-point results are truncated to 32-bit integers with
// truncToInt() from "Trunc.h" (toward zero, NaN -> 0, saturating).

#include <cstdint>

#include "Osp/Base/String.h"
#include "Trunc.h"

class WavProc {
public:
    static constexpr std::int32_t PROGRESS_IDLE = -1;
    static constexpr std::int32_t PROGRESS_DONE = 1024;
    static constexpr std::int32_t CLASSIC_RATE = 8000;
    static constexpr std::int32_t MIN_RATE = 8000;
    static constexpr std::int32_t MAX_RATE = 192000;

    // A length of n samples at the classic 8000 Hz in samples at rate, rounded to the nearest
    // (n itself at 8000 Hz; a rate outside MIN_RATE..MAX_RATE is taken as 8000 Hz).
    static std::int32_t atRate(std::int32_t n, std::int32_t rate);
    // The rate a run at rate works at: rate itself within MIN_RATE..MAX_RATE, else 8000 Hz.
    static std::int32_t effectiveRate(std::int32_t rate);

    WavProc();
    virtual ~WavProc();

    // Starts a run on a copy of samples (the caller keeps the buffer). Call only when idle.
    // When a buffer of the run cannot be allocated, the first process() refuses the run.
    virtual void init(std::int32_t* samples, std::int32_t srate);
    // The same on the n plain values at samples.
    void init(const std::int32_t* samples, std::int32_t n, std::int32_t srate);
    // Starts a run on samples itself, without a copy: the effect takes the array over (a
    // newArr array, released with the run whatever its end; null refuses the run). For a
    // caller that has no further use for its buffer.
    void initOwned(std::int32_t* samples, std::int32_t srate);
    // One step; returns the new progress, or -1 when the step was refused (the effect is idle).
    virtual std::int32_t process();
    // The output dst, which the caller then owns, and cleanUp(). Null when there is no output.
    virtual std::int32_t* getResult();
    virtual void doInit() = 0;
    virtual std::int32_t doProcess() = 0;
    virtual void doCleanup() = 0;
    // Whether doInit() got every piece of the run's working state (dst apart, which the base
    // checks itself). Effects without working state keep the default, true.
    virtual bool doReady() const { return true; }
    // Makes the noise of every later run repeatable, drawn from a generator seeded with seed.
    // Effects without noise ignore it.
    virtual void setSeed(std::int32_t seed) { (void)seed; }
    virtual std::int32_t getSrate();
    virtual std::int32_t getLastProgress();
    // Back to idle: progress -1, doCleanup(), src and dst released. Safe when idle.
    virtual void cleanUp();

    // Class initialiser and finaliser of the start-up sequence (no class state).
    static void static_ctor() {}
    static void static_dtor() {}

    // Report hooks for a failed check: both hand the message to the Report sink (source
    // "WavProc"; silent unless set), clean the effect up and return.
    void exc(const char* msg);
    void exc(Osp::Base::String* msg);

    // Linear resampling of s[s0..s1] onto d[d0..d1] (both ranges inclusive) in 10-bit
    // fixed point: step = ((s1 - s0) << 10) / (d1 - d0); returns step. d1 = d0 writes d[d0] = s[s0]
    // and returns 0.
    static std::int32_t copyStretched(std::int32_t* s, std::int32_t s0, std::int32_t s1, std::int32_t* d,
                                      std::int32_t d0, std::int32_t d1);
    // Cross-fade of s[sOfs..] into d[dOfs..] over n + 1 samples (i = 0 .. n, whatever len) with
    // gain g = 32768 / n (15-bit), then a plain copy of s for i = n + 1 .. len - 1; returns g.
    // n <= 0 copies only.
    static std::int32_t addCrossFaded(std::int32_t* s, std::int32_t sOfs, std::int32_t* d, std::int32_t dOfs,
                                      std::int32_t n, std::int32_t len);

protected:
    std::int32_t* src; // owned input: a copy, or the array handed over to initOwned
    std::int32_t* dst; // owned output, allocated by doInit()
    std::int32_t lastProgress;
    std::int32_t srate;

private:
    // Starts a run on input, which the effect owns from here on.
    void start(std::int32_t* input, std::int32_t srate);
};
