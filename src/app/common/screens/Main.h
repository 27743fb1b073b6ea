#pragma once
// The full-screen background of the main screens, alone or with the picture of the selected
// effect. Everything is static.

#include <cstdint>

class Bounded;
class PixProps;

class Main {
public:
    static void static_ctor() {}
    static void static_dtor() {}

    // The background image over the whole screen.
    static void paintBg();
    // The background image clipped to bounds, with props (null for none).
    static void paintBg(Bounded* bounds, PixProps* props);
    // The background, then the selected effect's picture (Scroller::paint(false)).
    static void paintBgAndFx();
    // The background and the selected effect's picture, both clipped to bounds.
    static void paintBgAndFx(Bounded* bounds);
};
