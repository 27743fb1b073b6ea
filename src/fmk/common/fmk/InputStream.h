#pragma once
// A source of bytes. Reads give 0 .. 255, or -1 when no byte came (end of data or failure).
// Byte arrays are newArr arrays: their length comes from the array header word.

#include <cstdint>

#include "fmk/GnoObject.h"

class InputStream : public GnoObject {
public:
    InputStream();
    ~InputStream() override;

    virtual std::int32_t available();          // 0
    virtual void close();                      // nothing
    virtual void mark(std::int32_t readLimit); // nothing
    virtual bool markSupported();              // false
    virtual std::int32_t read() = 0;
    // The three-argument read over the whole array.
    virtual std::int32_t read(signed char* buffer);
    // Calls read() per byte, storing from buffer[offset]; stops after count bytes, at the end of
    // the array or at -1. Returns the number stored, or -1 when none was.
    virtual std::int32_t read(signed char* buffer, std::int32_t offset, std::int32_t count);
    virtual void reset();                      // position counter to 0
    virtual std::int32_t skip(std::int32_t n); // adds n to the position counter, returns n
    virtual void disposeBufferData();          // nothing

    static void static_ctor() {}
    static void static_dtor() {}

protected:
    std::int32_t position; // touched only by the default reset and skip
};
