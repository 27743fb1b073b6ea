#pragma once
// One entry of the effect list on the main screens: the string id of its name, its picture
// (placed by the numbers in its file name) and the effect object, reused for every run.

#include <cstdint>

#include "Osp/Base/String.h"

class PaImage;
class WavProc;

class Fx {
public:
    // Stores the name id, loads the picture from path (premultiplied, not opaque; the path stays
    // the caller's) and takes the effect.
    Fx(std::int32_t nameId, Osp::Base::String* picPath, WavProc* wavProc);
    virtual ~Fx();
    Fx(const Fx&) = delete;
    Fx& operator=(const Fx&) = delete;

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t nameId;
    PaImage* pic;     // owned
    WavProc* wavProc; // owned
};
