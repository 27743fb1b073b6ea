#pragma once
// The vertical list of the application (one at a time): a window of text items above the
// soft-key bar with a focus bar on one item, driven by taps, the up and down keys and the middle
// soft key. A first tap on an item focuses it; a second tap on it, a tap on the middle third of
// the soft-key bar or the middle key activates the focused item. Everything is static.

#include <cstdint>

class Event;
class PaTextLabel;

class Menu {
public:
    // Takes the font G::fntMedium (G is made before Menu).
    static void static_ctor();
    static void static_dtor();

    // Builds the list from an array of string ids (copied) and lays it out: the window ends
    // right above the soft-key bar. Focus 0, no refill colour or image.
    static void init(std::int32_t* ids);
    // Draws the window, the focus bar and the items; flushes nothing.
    static void paint();
    // Moves the focus (redrawing the window) or activates an item; returns the activated item's
    // string id, or Res::Null.
    static std::int32_t update(Event* ev);

    static std::int32_t getFocusedIndex();
    // Draws nothing.
    static void setFocusedIndex(std::int32_t index);
    static std::int32_t getFocusedStrId();
    // Focuses the first item with that id, or item 0 when there is none.
    static void setFocusedStrId(std::int32_t id);
    // The colour the window area is refilled with when the focus moves (alpha forced to 0xFF).
    static void setBgCol(std::uint32_t argb);
    // An image blended over the window area when the focus moves.
    static void setBgImg(std::int32_t id);

    static std::int32_t* strIds;  // owned copy
    static PaTextLabel** entries; // owned, one label per item
    static std::int32_t fntId;
    static std::int32_t rh;
    static std::int32_t y;
    static std::int32_t focused;
    static std::uint32_t bgCol;
    static std::int32_t bgImgId;

private:
    static void release();
    static std::int32_t count();
};
