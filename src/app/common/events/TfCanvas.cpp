/*
 * Routes the host's key, touch and visibility callbacks by one switch, the scheduler's paused
 * state. While it runs, input becomes Tf events; while it is paused, key presses and pointer
 * releases go to the overlay if one is set. A drag is built up across calls: the press starts its
 * record, each move extends it and may produce key steps, and the release fixes its final speed. A
 * canvas wider than tall sets wrongRes and pauses the scheduler, and both are undone when the
 * shape fits again.
 */
#include "TfCanvas.h"

#include "Event.h"
#include "Tf.h"
#include "fmk/GnoGraphics.h"
#include "fmk/System.h"
#include "pixels/AppImage.h"

bool TfCanvas::wrongRes = false;
TfCanvas::FlushHook TfCanvas::flushHook = nullptr;
void* TfCanvas::flushCtx = nullptr;
TfCanvas::Overlay* TfCanvas::overlay_ = nullptr;

void TfCanvas::setFlushHook(FlushHook hook, void* ctx) {
    flushHook = hook;
    flushCtx = ctx;
}

void TfCanvas::flushed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    if (flushHook) flushHook(flushCtx, x, y, w, h);
}

void TfCanvas::setOverlay(Overlay* overlay) { overlay_ = overlay; }

void TfCanvas::static_ctor() {
    // The flush hook and its context are not reset here, so a hook installed earlier stays in
    // force.
    wrongRes = false;
    overlay_ = nullptr;
}

TfCanvas::TfCanvas() : screen(new AppImage(SCREEN_W, SCREEN_H)), pressX(-1), pressY(-1) {}

TfCanvas::~TfCanvas() { delete screen; }

Osp::Base::String* TfCanvas::keySubType(std::int32_t code) {
    switch (code) {
    case -1: return Tf::EV_ST_KEY_UP;
    case -2: return Tf::EV_ST_KEY_DOWN;
    case -3: return Tf::EV_ST_KEY_LEFT;
    case -4: return Tf::EV_ST_KEY_RIGHT;
    case -5: return Tf::EV_ST_KEY_MSK;
    case -6: return Tf::EV_ST_KEY_LSK;
    case -7: return Tf::EV_ST_KEY_RSK;
    default: return nullptr;
    }
}

void TfCanvas::schedKey(Osp::Base::String* type, Osp::Base::String* subType) {
    Tf::schedEvent(type, subType, nullptr, 0);
}

void TfCanvas::keyPressed(std::int32_t code) {
    if (Tf::isPaused()) {
        if (overlay_) overlay_->keyPressed(*this, code);
        return;
    }
    schedKey(Tf::EV_T_KEY_PRESS, keySubType(code));
}

void TfCanvas::keyReleased(std::int32_t code) {
    if (Tf::isPaused()) return;
    schedKey(Tf::EV_T_KEY_RELEASE, keySubType(code));
}

void TfCanvas::pointerPressed(std::int32_t x, std::int32_t y) {
    pressX = x;
    pressY = y;
    dragStartX = dragX = dragOriginX = x;
    dragStartY = y;
    dragDown = true;
    dragSpeed = 0;
    // Emptying the history keeps the moves of the previous drag out of the speed of this one.
    trackN_ = 0;
    trackDrag(x, false);
}

void TfCanvas::trackDrag(std::int32_t x, bool release) {
    std::int32_t now = System::currentTimeMillis();
    if (!release) {
        if (trackN_ == TRACK) {
            // The history is full, so the oldest move is dropped to make room at the end.
            for (std::int32_t i = 1; i < TRACK; i++) {
                trackMs_[i - 1] = trackMs_[i];
                trackX_[i - 1] = trackX_[i];
            }
            trackN_--;
        }
        trackMs_[trackN_] = now;
        trackX_[trackN_] = x;
        trackN_++;
    }
    auto age = [&](std::int32_t i) {
        // Unsigned subtraction keeps the age right when the 32-bit clock value wraps: from
        // 2147483647 to -2147483648 is 1 ms.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(trackMs_[i]));
    };
    std::int32_t last = trackN_ - 1;
    // A release adds no sample, so this age is the time the pointer rested before it was lifted.
    if (last < 0 || age(last) > SPEED_MS) {
        dragSpeed = 0;
        return;
    }
    // Walks back to the oldest move still inside the window. With x 10, 30, 70 at 0, 40, 90 ms and
    // a release at 120 ms, the ages are 120, 80, 30; the first move is left out and the speed is
    // 40 * 1000 / 50 = 800.
    std::int32_t first = last;
    while (first > 0 && age(first - 1) <= SPEED_MS) first--;
    // 64 bits, because the distance is multiplied by 1000 below.
    std::int64_t dx = std::int64_t{trackX_[last]} - trackX_[first];
    std::int64_t dt = age(first) - age(last);
    // Moves within one millisecond: as fast as the clock can tell.
    dragSpeed = static_cast<std::int32_t>(dx * 1000 / (dt > 0 ? dt : 1));
}

void TfCanvas::pointerDragged(std::int32_t x, std::int32_t) {
    if (Tf::isPaused()) return;
    // Without a recorded press, such as after the overlay took the release, moves do nothing until
    // the next press.
    if (pressX == -1 || pressY == -1) {
        pressX = -1;
        pressY = -1;
        return;
    }
    // A drag to the right steps to the previous item (KeyLeft), to the left to the next one.
    if (x - pressX > DRAG_STEP - 1) {
        // Restarting from the pointer makes one move give at most one step, however far it jumps:
        // pressed at 50, a move to 150 steps once, and the next step right needs 250. It also
        // leaves a difference of 0, so the opposite test below cannot fire.
        pressX = x;
        schedKey(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_LEFT);
        schedKey(Tf::EV_T_KEY_RELEASE, Tf::EV_ST_KEY_LEFT);
    }
    if (x - pressX < -(DRAG_STEP - 1)) {
        pressX = x;
        schedKey(Tf::EV_T_KEY_PRESS, Tf::EV_ST_KEY_RIGHT);
        schedKey(Tf::EV_T_KEY_RELEASE, Tf::EV_ST_KEY_RIGHT);
    }
    dragX = x;
    // Read after the step tests, so the offset dragX - dragOriginX is 0 right after a step.
    dragOriginX = pressX;
    trackDrag(x, false);
    // After any step just made: the picture follows from where the step left it.
    Tf::unschedule(Tf::EV_T_POINTER_DRAG, nullptr);
    Tf::schedEvent(Tf::EV_T_POINTER_DRAG, nullptr, nullptr, 0);
}

void TfCanvas::pointerReleased(std::int32_t x, std::int32_t y) {
    if (Tf::isPaused()) {
        if (overlay_) {
            overlay_->pointerReleased(*this, x, y);
            pressX = -1;
            pressY = -1;
        }
        return;
    }
    pressX = -1;
    pressY = -1;
    if (dragDown) {
        dragDown = false;
        trackDrag(x, true);
    }
    Tf::schedPointer(Tf::EV_T_POINTER_RELEASE, x, y, 0);
}

void TfCanvas::paint(GnoGraphics* g) {
    // Tested first, so the overlay is not drawn either while the canvas is too wide.
    if (wrongRes) {
        paintWRMessage(g);
        return;
    }
    if (!screen) {
        g->setColor(NO_SCREEN_RGB);
        g->fillRect(0, 0, SCREEN_W, SCREEN_H);
        return;
    }
    if (overlay_) {
        overlay_->paint(*this, g);
        return;
    }
    std::int32_t w = screen->w;
    g->drawRGB(screen->pixels, 0, w, 0, 0, w, screen->h, false);
}

void TfCanvas::paintWRMessage(GnoGraphics*) {}

void TfCanvas::hideNotify() { Tf::setPaused(true); }

void TfCanvas::showNotify() {
    if (screen) {
        if (getWidth() > getHeight()) {
            wrongRes = true;
            // Keeps the scheduler paused although the canvas is visible; sizeChanged resumes it
            // through this method.
            hideNotify();
        } else {
            Tf::setPaused(false);
            repaint();
        }
    } else {
        screen = new AppImage(SCREEN_W, SCREEN_H);
        Tf::mainLoop();
    }
}

void TfCanvas::sizeChanged(std::int32_t w, std::int32_t h) {
    if (w > h) {
        wrongRes = true;
        hideNotify();
        repaint();
    } else if (Tf::isPaused()) {
        // Cleared before showNotify, which checks the canvas's own size again and may set it once
        // more.
        wrongRes = false;
        showNotify();
        repaint();
    }
}

void TfCanvas::run() { Tf::dispatchStep(); }
