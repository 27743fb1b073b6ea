#pragma once
// Collects written bytes in a growing array. close() shrinks the array to the bytes written;
// after that, writes no longer grow it.

#include <cstdint>

#include "fmk/OutputStream.h"

class ByteArrayOutputStream : public OutputStream {
public:
    ByteArrayOutputStream(); // 32 bytes of room
    explicit ByteArrayOutputStream(std::int32_t size);
    ~ByteArrayOutputStream() override;

    void close() override;
    using OutputStream::write;
    std::int32_t write(signed char b) override;
    std::int32_t write(signed char* buffer, std::int32_t offset, std::int32_t count) override;
    void flush() override;
    void reset();
    std::int32_t size() const { return count; }
    // A new array of exactly size() bytes that the caller deletes; after close() the stream's
    // own array, which stays owned by the stream.
    signed char* toByteArray();

    signed char* buf; // owned
    std::int32_t count;
    bool closed;

protected:
    void dynamic_ctor(std::int32_t size);
    void dynamic_dtor();
    bool ensureRoom(std::int32_t needed);
};
