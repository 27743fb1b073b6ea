#pragma once
// Records for at most 20 seconds while the recorder picture is animated (blinking lamp, turning
// wheels, lit record button) and the elapsed time fills the progress bar; under the bar the
// elapsed seconds ("0:03") and the input level (nine steps growing to the right, lit by the
// microphone's peak, from 51 dB below full scale to 3 dB below, 6 dB apart). Stop (shown once the
// first sound has arrived; Escape or the right key does the same then) or the time-out hands the recording to a processing job with the
// microphone post-processing, which leads to the play screen; a pause discards the recording and
// returns to the options screen. A disk that fills ends the recording where it filled (said on
// the error screen before the post-processing). Closing the window once sound has arrived stops
// the recording and asks whether to discard it (stopForQuestion).

#include <cstdint>

#include "events/State.h"

class Recording : public State {
public:
    static constexpr std::int32_t MAX_MS = 20000;
    static constexpr std::int32_t FRAME_MS = 10;

    Recording();
    ~Recording() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override;
    // A recording with sound is stopped and asked about (stopForQuestion): false then.
    bool onQuitRequest() override;

    // The bar's value for elapsed ms: 0 .. 1024 at 20 s, clamped.
    static std::int32_t progressFor(std::int32_t elapsed);
    // The meter's lit steps (0 .. LEVEL_STEPS) for a peak of 0 .. 32768.
    static std::int32_t levelSteps(std::int32_t peak);
    static constexpr std::int32_t LEVEL_STEPS = 9;
    // Paints the row under the bar: the elapsed time and the input level; flushes it.
    static void paintMeter(std::int32_t elapsed, std::int32_t steps);
    // Paints the wheels' frame for animation step frame (background, then one of five images).
    static void paintWheels(std::int32_t frame);
    // The user closes the window: once sound has arrived the recording stops as by Stop and the
    // discard question is asked (Yes ends the application, No goes on to the post-processing);
    // true when it is up. Before any sound, or when the take cannot be kept, false (nothing to ask).
    bool stopForQuestion();

    // Registers the elapsed time's string.
    static void static_ctor();
    static void static_dtor() {}
    static std::int32_t timeStrId; // the elapsed time shown, a string resource of its own

    std::int32_t startMs;
    std::int32_t lastMs;
    std::int32_t frame;

private:
    void animate();
    // Stops the recorder; keep hands the recording to the post-processing, else it is deleted.
    void finish(bool keep);
    bool asking; // finish() asks the discard question instead of going on
    // The soft-key bar shows Stop as a frame painted it, and nothing has been delivered since.
    bool barShowsStop = false;
    // The effect picture under the progress box with the title and an empty bar, no soft keys.
    static void showProgressBox(std::int32_t titleId);
};
