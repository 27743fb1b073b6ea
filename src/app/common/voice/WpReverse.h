#pragma once
// "Backwards": the output is the input played backwards. Like WpNoEffect, the output is
// complete after the first step and the further steps advance the progress by one second.

#include <cstdint>

#include "WavProc.h"

class WpReverse : public WavProc {
public:
    WpReverse();
    ~WpReverse() override;
    void doInit() override;
    std::int32_t doProcess() override;
    void doCleanup() override;

    static void static_ctor() {}
    static void static_dtor() {}

protected:
    std::int32_t pos; // output samples accounted for so far
};
