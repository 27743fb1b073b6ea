#pragma once
// The area between the header and the bottom of the microphone picture, where the selected
// effect's picture stands. scroll() changes the selected effect one step and animates the change
// as a blurred horizontal slide: both pictures are reduced to a strip of one pixel per 16 columns
// of a band twice the screen width, blurred, and a window of the strip is drawn stretched back to
// full width, composed over the background image. Everything is static.

#include <cstdint>

class Bounds;

class Scroller {
public:
    static void static_ctor() {}
    static void static_dtor();

    // The area (0, header bottom + 1, screen width, down to the microphone overlay's bottom
    // edge), the strip image and the number of effects.
    static void init();
    // The selected effect's picture at its own place (over the area's background when withBg).
    static void paint(bool withBg);
    // One step to the previous (left) or next effect, with the animation; G::currFx changes.
    static void scroll(bool left);
    // Builds and blurs the strip for a step from the selected effect.
    static void initScroll(bool left);
    // One animation frame, t in 0..1024.
    static void paint(bool withBg, std::int32_t t);

    static Bounds* bounds; // owned
    static std::int32_t scrollImgId;
    static std::int32_t numFxs;
    static std::int32_t cFxIndex;
    static std::int32_t nFxIndex;
    static bool left;
};
