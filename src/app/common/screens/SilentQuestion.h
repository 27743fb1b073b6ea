#pragma once
// The question whether to play sound while the device is on silent mode ("Your device is
// currently on silent mode. ..." with Yes and No). It is up while the scheduler is paused, so no
// screen runs then: it is the canvas's overlay (TfCanvas::Overlay), drawn over the picture of the
// current screen and never into the back buffer, and answered by the next release of the pointer
// on Yes or No or by the keys: the left or the middle soft key (F1, Enter) Yes, the right one
// (F2, Escape) No; every other key is dropped while it waits. Yes plays sound (AudioDev::isSilent
// false), No keeps it muted; either way the question goes and the application goes on
// (TfCanvas::showNotify). Everything is static.

#include <cstdint>

#include "events/TfCanvas.h"

class SilentQuestion : public TfCanvas::Overlay {
public:
    // The question is on screen (it is the canvas's overlay).
    static bool isUp();
    // The question has been asked in this foreground period (not reset by the class order's
    // start-up).
    static bool asked;
    // The options screen has been reached once, so the question may be asked on resume.
    static bool mayAsk;

    // Whether "SilentMode" reads true (the sound is to be silent).
    static bool isSilentMode();
    // Puts the question up, unless it is up already, with the labels and the message painters
    // of the screen underneath put aside; it counts as asked in this foreground period.
    static void raise();
    // Takes the question down and brings back what it put aside.
    static void drop();

    void paint(TfCanvas& canvas, GnoGraphics* g) override;
    void keyPressed(TfCanvas& canvas, std::int32_t code) override;
    // Yes or No when the release hits their soft key.
    void pointerReleased(TfCanvas& canvas, std::int32_t x, std::int32_t y) override;

private:
    static SilentQuestion instance;
    static void answer(TfCanvas& canvas, bool yes);
};
