#pragma once
// Plays the processed file while the wheels turn and the play button is lit, until the sound
// ends, Stop is pressed or the application is paused; then the play screen again.

#include <cstdint>

#include "events/State.h"

class Playing : public State {
public:
    static constexpr std::int32_t FRAME_MS = 10;

    Playing();
    ~Playing() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override;
    // When the take is at risk: the playback stops and the discard question is up (No goes to
    // the play screen).
    bool onQuitRequest() override;

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t startMs;
    std::int32_t frame;

private:
    void paintStill();
};
