#pragma once
// The area between the header and the bottom of the microphone picture, where the selected
// effect's picture stands. scroll() changes the selected effect one step and animates the change
// as a blurred horizontal slide: both pictures are reduced to a strip of one pixel per 16 columns
// of a band twice the screen width, blurred, and a window of the strip is drawn stretched back to
// full width, composed over the background image. Everything is static.
//
// While the pointer drags the picture, follow() shows it moved with the pointer and the
// neighbour coming in from the side it leaves; a step then slides on from where the drag left
// it, and slideBack() returns it to its place.
//
// The neighbours are the previous and the next effect of the list (wrapping round), or with
// liveOnly the nearest ones that can run live (FxTable::availableLive); then a picture of an
// effect that cannot is drawn dimmed. Rows from floorY down belong to the screen (the Live
// screen's panel): the frames of a drag and of a slide leave them alone.

#include <cstdint>

class Bounds;

class Scroller {
public:
    static void static_ctor() {}
    static void static_dtor();

    // The area (0, header bottom + 1, screen width, down to the microphone overlay's bottom
    // edge), the strip image and the number of effects.
    static void init();
    // The selected effect's picture at its own place, at rest (over the area's background when
    // withBg).
    static void paint(bool withBg);
    // One step to the previous (left) or next effect, with the animation; G::currFx changes.
    // After a drag towards that effect, only the slide's frames beyond the drag are shown. The
    // drag offset is 0 afterwards.
    static void scroll(bool left);
    // Shows the selected effect's picture moved by dx logical pixels (+ to the right, at most
    // the area's width either way) with the previous (dx > 0) or next effect's picture
    // followGap() further out, under the microphone and wheels overlays; 0 is the picture at
    // rest. Flushes the area.
    static void follow(std::int32_t dx);
    // The distance between the two pictures while they follow the pointer: two thirds of the
    // area's width, as far as the slide carries them.
    static std::int32_t followGap();
    // From the drag offset back to rest in three frames, each flushed.
    static void slideBack();
    // Builds and blurs the strip for a step from the selected effect.
    static void initScroll(bool left);
    // One animation frame, t in 0..1024.
    static void paint(bool withBg, std::int32_t t);
    // The effect a step from effect from towards the left (previous) or the right (next) lands
    // on; from itself when no other effect is a neighbour.
    static std::int32_t neighbour(std::int32_t from, bool left);

    static Bounds* bounds; // owned
    static std::int32_t scrollImgId;
    static std::int32_t numFxs;
    static std::int32_t cFxIndex;
    static std::int32_t nFxIndex;
    static bool left;
    // The offset follow() last showed; 0 at rest.
    static std::int32_t dragOffset;
    // Steps stop only at effects that can run live (false after init()).
    static bool liveOnly;
    // The first row the frames leave alone (below the area after init()).
    static std::int32_t floorY;
};
