/*
 * Turns key presses, drags and releases into steps of the selected effect, while Scroller moves
 * the picture and holds the state. begin() sets the limits; drags then build up
 * Scroller::dragOffset, and the release reads it to choose between a step, a slide back and a tap
 * on an arrow.
 */
#include "FxPicker.h"

#include "Header.h"
#include "Scroller.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "pixels/Bounds.h"

void FxPicker::begin(bool liveOnly, std::int32_t floorY) {
    Scroller::liveOnly = liveOnly;
    Scroller::floorY = floorY >= 0 || Scroller::bounds == nullptr ? floorY : Scroller::bounds->y + Scroller::bounds->h;
    Scroller::dragOffset = 0;
}

FxPicker::Result FxPicker::onEvent(Event* ev) {
    if (ev->type == Tf::EV_T_KEY_PRESS) {
        if (ev->subType != Tf::EV_ST_KEY_LEFT && ev->subType != Tf::EV_ST_KEY_RIGHT) return IGNORED;
        Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
        Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
        Scroller::scroll(ev->subType == Tf::EV_ST_KEY_LEFT);
        return STEPPED;
    }
    if (ev->type == Tf::EV_T_POINTER_DRAG) {
        TfCanvas* c = Tf::canvas;
        // The start point decides, so a drag that began on the picture keeps moving it after the
        // pointer has left it.
        if (!Bounds::contains(Scroller::bounds, c->dragStartX, c->dragStartY)) return IGNORED;
        Scroller::follow(c->dragX - c->dragOriginX);
        return TAKEN;
    }
    if (ev->type != Tf::EV_T_POINTER_RELEASE) return IGNORED;
    if (Scroller::dragOffset == 0) return Header::tapArrow(ev->packedX(), ev->packedY()) ? TAKEN : IGNORED;
    // The end of a drag of the picture: on to the neighbour, or back.
    const std::int32_t dx = Scroller::dragOffset;
    const std::int32_t v = Tf::canvas->dragSpeed;
    const bool far = dx >= Scroller::bounds->w / 3 || dx <= -(Scroller::bounds->w / 3);
    // The speed must have the sign of the drag: dx 20 with v 450 is a flick, but v -450 or dx 5 is
    // not.
    const bool flick = (dx > 0 ? v >= FLICK_SPEED : v <= -FLICK_SPEED) && (dx >= FLICK_MIN || dx <= -FLICK_MIN);
    if (far || flick) {
        Scroller::scroll(dx > 0);
        return STEPPED;
    }
    Scroller::slideBack();
    return TAKEN;
}
