#pragma once
// The application object: it chooses the first screen (the language list on the very first
// start, else the splash) and removes the temporary recordings at shut-down. Its class side
// holds the colour around the picture.

#include <cstdint>

#include "Osp/Base/String.h"
#include "TfMidlet.h"

class Parlomat : public TfMidlet {
public:
    // The surround while the first language is chosen, and once it is known.
    static constexpr std::uint32_t BKG_FIRST_START = 0xFF202020;
    static constexpr std::uint32_t BKG_RUNNING = 0xFF101010;

    Parlomat();
    ~Parlomat() override;

    // Fills the back buffer with the first-start colour, then the language list when no
    // language is saved, else the saved language and the splash.
    void onInit() override;
    // deleteTempFiles().
    void onShutDown() override;

    // The colour the host fills around the picture (0xAARRGGBB).
    static std::uint32_t pBkgColor;
    static void setBkgColor(std::uint32_t argb) { pBkgColor = argb; }

    // Deletes "PlmLastRec.wav" and "PlmLastProc.wav" in the application folder; missing files
    // are no error.
    static void deleteTempFiles();
    // The surround colour starts as BKG_FIRST_START.
    static void static_ctor();
    static void static_dtor() {}
};
