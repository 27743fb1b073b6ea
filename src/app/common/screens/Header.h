#pragma once
// The strip at the top of the play screen: the selected effect's name, centred, between a left
// and a right arrow; an arrow can be drawn half transparent as pressed. Everything is static.

#include <cstdint>

class Bounds;
class PixProps;

class Header {
public:
    static void static_ctor() {}
    static void static_dtor();

    // (0, 0, screen width, 26), the medium font, white, margins 8 / 2 / 6, nothing shown.
    static void init();
    // What paint() draws: both arrows; the name; left arrow pressed; right arrow pressed.
    static void set(bool arrows, bool fxName, bool leftP, bool rightP);
    // Draws the header (over the background image first when withBg).
    static void paint(bool withBg);
    // Places the two arrow painters where paint() draws them.
    static void placeArrows();
    // A tap at (x, y) on an arrow as the key it stands for: a key press of the left or right key is
    // scheduled and true returned; false (nothing scheduled) elsewhere. Places the arrows first.
    static bool tapArrow(std::int32_t x, std::int32_t y);

    static Bounds* bounds; // owned
    static std::int32_t fntFxName;
    static std::uint32_t argb;
    static std::int32_t margx;
    static std::int32_t margyArrows;
    static std::int32_t margyName;
    static PixProps* halfOp; // owned
    static bool arrows;
    static bool fxName;
    static bool leftP;
    static bool rightP;
};
