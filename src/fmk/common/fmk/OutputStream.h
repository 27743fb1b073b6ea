#pragma once
// A sink of bytes. Writes return the number of bytes written, or -1 on failure.

#include <cstdint>

#include "fmk/GnoObject.h"

class OutputStream : public GnoObject {
public:
    OutputStream();
    ~OutputStream() override;

    virtual void close(); // nothing
    virtual std::int32_t write(signed char b) = 0;
    // The three-argument write over the whole array.
    virtual std::int32_t write(signed char* buffer);
    // Calls write(signed char) per byte while inside the array; stops at -1; returns the number
    // written.
    virtual std::int32_t write(signed char* buffer, std::int32_t offset, std::int32_t count);
    virtual void flush(); // nothing

    static void static_ctor() {}
    static void static_dtor() {}
};
