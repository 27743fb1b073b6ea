#pragma once
// The volume shown for a moment after each change: a small window at the top of the screen with
// "Volume 60 %" (or "Muted") and a row of nine steps, the lit ones standing for the level.
// It is drawn over the picture when the picture is made (GameInterface::AppPaintPicture), never
// into the back buffer, so the screens underneath know nothing of it; it is gone SHOW_MS after
// the last change (the host is told when through GameInterface::msUntilDue).
//
// Everything is static. The painters are made at class initialisation (after G: the window
// image and the medium font) and belong to this class; the text is a string resource of its
// own, set anew in the current language at each show().

#include <cstdint>

class PaStretcher;
class PaTextLabel;
class PaColor;

class VolumeOverlay {
public:
    static constexpr std::int32_t SHOW_MS = 1000;
    static constexpr std::int32_t STEPS = 9; // the volume levels above 0, 10 apart

    static void static_ctor();
    static void static_dtor();

    // Shows the current volume (AudioDev::volumeLevel, AudioDev::muted) from now on for SHOW_MS.
    static void show();
    // Whether it is on screen at the millisecond clock's now; the milliseconds it stays (0 when
    // gone).
    static bool visible();
    static std::int32_t msLeft();
    // Hides it at once.
    static void hide();
    // Paints the window, the text and the steps onto the back buffer (the caller keeps a copy);
    // nothing when not visible.
    static void paint();

    static PaStretcher* psWnd; // owned
    static PaTextLabel* plTxt; // owned
    static PaColor* pcStep;    // owned: one step, moved along the row
    static std::int32_t strId; // the shown text, a string resource of its own
    static std::int32_t until; // the millisecond clock's time it goes
    static bool shown;
};
