#pragma once
// Runs one voice effect over a whole recording without blocking the loop: one processing step
// per loop iteration, the progress bar redrawn after each; when the effect has finished the
// result is written as an 8 kHz WAV file and the job's next state follows. A pause cancels the
// job (its cancel state follows; the file keeps its old contents). An effect that refuses a step
// or takes more steps than any run over its input needs ends on the low-memory error screen,
// writing nothing. A job runs once: the screens make a new one for every run.

#include <cstdint>

#include "events/State.h"

class WavProc;

class Process : public State {
public:
    // Takes samples (owned) and path (owned); proc is not owned.
    Process(std::int32_t* samples, WavProc* proc, Osp::Base::String* path, State* next, State* cancel);
    ~Process() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override;

    static constexpr std::int32_t SAMPLE_RATE = 8000;

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t* samples; // owned: the input, then the result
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
};
