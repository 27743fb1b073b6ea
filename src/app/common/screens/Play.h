#pragma once
// The main screen once a recording exists: the recorder picture with the selected effect, the
// effect's name between two arrows, and Options, Play and Quit. Horizontal drags, the left and
// right keys and taps on the arrows change the effect (FxPicker, over every effect); Play runs the
// effect first when the processed file does not hold it yet, then plays it.

#include "events/State.h"

class Play : public State {
public:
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
