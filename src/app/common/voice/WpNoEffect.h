#pragma once
// "No effect": the output is the input. The copy is complete after the first step; the
// further steps only advance the progress by one second (8000 samples) each.

#include <cstdint>

#include "WavProc.h"

class WpNoEffect : public WavProc {
public:
    WpNoEffect();
    ~WpNoEffect() override;
    void doInit() override;
    std::int32_t doProcess() override;
    void doCleanup() override;

    static void static_ctor() {}
    static void static_dtor() {}

protected:
    std::int32_t pos; // output samples accounted for so far
};
