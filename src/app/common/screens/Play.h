#pragma once
// The main screen once a recording exists: the recorder picture with the selected effect, the
// effect's name between two arrows, and Options, Play and Quit. Horizontal drags, the left and
// right keys and taps on the arrows change the effect; Play runs the effect first when the
// processed file does not hold it yet, then plays it.
//
// A drag that begins on the effect picture moves it with the pointer (Scroller::follow). Every
// 100 px of drag steps, as anywhere on the screen; on release, a picture dragged a third of the
// area's width or more, or flicked (at least FLICK_SPEED towards the side it was dragged to,
// and by FLICK_MIN), steps to the neighbour with the slide, otherwise it slides back.

#include "events/State.h"

class Play : public State {
public:
    // Logical pixels per second, and logical pixels.
    static constexpr std::int32_t FLICK_SPEED = 400;
    static constexpr std::int32_t FLICK_MIN = 8;

    Play();
    ~Play() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}
    // The discard question when the take is at risk (No comes back here).
    bool onQuitRequest() override;
    // Background, soft-key bar, header and effect picture, each with background.
    virtual void paintAll();

    static void static_ctor() {}
    static void static_dtor() {}
};
