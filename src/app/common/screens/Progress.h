#pragma once
// The progress box of the recording and processing screens: a window with a title and a
// horizontal bar filled to value / 1024. Everything is static.

#include <cstdint>

class Bounds;

class Progress {
public:
    static void static_ctor();
    static void static_dtor();

    // The window with the title textId and an empty (black) bar.
    static void paintInit(std::int32_t textId);
    // The bar filled to value / 1024 (rounded to the nearest pixel); flushes nothing.
    static void paintProgress(std::int32_t value);
    // Flushes the bar's rectangle.
    static void flushProgress();

    static Bounds* pbar;   // owned: (30, 120, 180, 24)
    static Bounds* bounds; // owned, unused
};
