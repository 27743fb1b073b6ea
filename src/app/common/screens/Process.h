#pragma once
// Runs one voice effect over a whole recording without blocking the loop: one processing step
// per loop iteration, the progress bar redrawn after each; when the effect has finished the
// result is written as a WAV file at the rate the effect ran at (8 kHz classic, the recording's
// own at full quality) and the job's next state follows. A pause cancels the
// job (its cancel state follows; the file keeps its old contents), except for a job without a
// cancel state, which waits out the pause and then goes on (the post-processing of a fresh
// recording: a raw take is never left behind as if it were ready). An effect that refuses a step
// or takes more steps than any run over its input needs shows the low-memory error, a result that
// cannot be written the full-folder error, both writing nothing and leading to the options
// screen; a post-processing job that fails removes the raw recording. The result of a
// post-processing job that finds no room beside the raw recording replaces it in a second try. A job runs once: the
// screens make a new one for every run (start()).

#include <cstdint>
#include <string>

#include "events/State.h"

class WavProc;

class Process : public State {
public:
    // Takes samples (owned) and path (owned); proc is not owned; cancel may be null (see above).
    Process(std::int32_t* samples, WavProc* proc, Osp::Base::String* path, State* next, State* cancel);

    // The one way to run an effect over the recording: loads the recording (G::loadLastRec: at
    // 8 kHz, or at its own rate at full quality) and makes the
    // job of proc over it into path (owned; taken in every case), which becomes G::stateProcess.
    // When the recording cannot be loaded, the file error shows instead (OK leads to the options
    // screen) and the result is null. prepare() leaves the job to be entered by the caller,
    // start() enters it at once (true when it did).
    static Process* prepare(WavProc* proc, Osp::Base::String* path, State* next, State* cancel);
    static bool start(WavProc* proc, Osp::Base::String* path, State* next, State* cancel);
    // Whether this job writes the recording itself (the post-processing of a fresh take).
    bool writesRecording() const;
    ~Process() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override;
    // A job without a cancel state (a take still being made) lets the application end; else,
    // when the take is at risk, the job stops and the discard question is up (No goes to its
    // cancel state).
    bool onQuitRequest() override;

    static constexpr std::int32_t SAMPLE_RATE = 8000;

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t* samples; // owned: the input, then the result
    std::int32_t rate;     // the samples' rate (SAMPLE_RATE unless the recording is at full quality)
    WavProc* proc;
    State* next;
    State* cancel;
    Osp::Base::String* path; // owned

private:
    // Steps taken by the effect, and the most a run over the input may take.
    std::int64_t steps;
    std::int64_t stepBound;
    void step();
    void dropSamples();
    // The job failed: its memory released, a raw recording removed, the error shown.
    void fail(std::int32_t code);
    // The same for a file that could not be written: the message names it and why (the writer's
    // words; a full disk keeps the "Disk full" messages).
    void failFile(std::int32_t code, const std::string& nativePath, const std::string& why);
};
