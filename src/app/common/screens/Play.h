#pragma once
// The main screen once a recording exists: the recorder picture with the selected effect, the
// effect's name between two arrows, and Options, Play and Quit. Horizontal drags, the left and
// right keys and taps on the arrows change the effect (FxPicker, over every effect); Play runs the
// effect first when the processed file does not hold it yet, then plays it.
// With High pitch or Low pitch selected, a switch under the header says "Natural voice: On" or
// "Off" (the formants kept, G::setNaturalVoice, kept in the settings); a tap on it or the host's
// Natural key switches it, and the next Play runs the effect anew.

#include <cstdint>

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
    // Background, soft-key bar, header and effect picture, each with background, and the
    // Natural switch where the effect has one.
    virtual void paintAll();
    // The Natural switch over the picture (nothing for an effect without a Natural voice).
    static void paintNatural();
    // The switch's box for the current language: its left, top, width and height.
    static void naturalBox(std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h);
    // Whether (x, y) lies in the box while the selected effect has a Natural voice.
    static bool onNatural(std::int32_t x, std::int32_t y);
    // The host's Natural key: true when this screen is current at rest and the selected effect
    // has a Natural voice, which it switches.
    static bool naturalKey();
    static constexpr std::int32_t NATURAL_Y = 28;
    static constexpr std::int32_t NATURAL_H = 18;

    static void static_ctor() {}
    static void static_dtor() {}
};
