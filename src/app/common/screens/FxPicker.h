#pragma once
// The effect picker of the play and the Live screens: the selected effect's picture, which a
// horizontal drag moves, and the steps to the neighbouring effects.
//
// A drag that begins on the effect picture moves it with the pointer (Scroller::follow), with
// the neighbour coming in. Every 100 px of a drag steps, as anywhere on the screen (the canvas
// turns them into the left and right keys); on release, a picture dragged a third of the area's
// width or more, or flicked (at least FLICK_SPEED towards the side it was dragged to, and by
// FLICK_MIN), steps to the neighbour with the slide, otherwise it slides back. The left and
// right keys and taps on the header's arrows step too.
//
// Which effects are neighbours: every one on the play screen; on the Live screen only those that
// can run live (FxTable::availableLive), so that a step never lands on an effect the live voice
// cannot carry. Everything is static; a screen calls begin() on entry and hands its events to
// onEvent().

#include <cstdint>

class Event;

class FxPicker {
public:
    // Logical pixels per second, and logical pixels.
    static constexpr std::int32_t FLICK_SPEED = 400;
    static constexpr std::int32_t FLICK_MIN = 8;

    // What onEvent() made of an event.
    enum Result : std::int32_t {
        IGNORED, // not the picker's: the screen handles it
        TAKEN,   // a drag moved or settled back, or a tap on an arrow (its key follows)
        STEPPED, // the selected effect changed (G::getCurrFx()), the picture is at rest
    };

    // Steps stop only at effects that can run live when liveOnly; at every effect otherwise.
    // Rows from floorY down are the screen's own: the drag's and the slide's frames leave them
    // alone (a negative floorY: none). The picture is at rest.
    static void begin(bool liveOnly, std::int32_t floorY = -1);
    // Back to every effect and no rows of the screen's own (for the screens that show the
    // picture without the picker).
    static void end() { begin(false); }
    // A key press of the left or right key, a drag or a release of the pointer.
    static Result onEvent(Event* ev);

    static void static_ctor() {}
    static void static_dtor() {}
};
