#pragma once
// Records for at most 20 seconds while the recorder picture is animated (blinking lamp, turning
// wheels, lit record button) and the elapsed time fills the progress bar. Stop (shown once the
// first sound has arrived) or the time-out hands the recording to a processing job with the
// microphone post-processing, which leads to the play screen; a pause discards the recording and
// returns to the options screen.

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

    // The bar's value for elapsed ms: 0 .. 1024 at 20 s, clamped.
    static std::int32_t progressFor(std::int32_t elapsed);
    // Paints the wheels' frame for animation step frame (background, then one of five images).
    static void paintWheels(std::int32_t frame);

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t startMs;
    std::int32_t lastMs;
    std::int32_t frame;

private:
    void animate();
    // Stops the recorder; keep hands the recording to the post-processing, else it is deleted.
    void finish(bool keep);
    // The effect picture under the progress box with the title and an empty bar, no soft keys.
    static void showProgressBox(std::int32_t titleId);
};
