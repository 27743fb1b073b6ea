#pragma once
// Reads a byte array, which the stream owns (freed by disposeBufferData() or the destructor).

#include <cstdint>

#include "fmk/InputStream.h"

class ByteArrayInputStream : public InputStream {
public:
    // The whole array.
    explicit ByteArrayInputStream(signed char* buffer);
    // buffer[offset .. offset + count - 1], clipped to the array.
    ByteArrayInputStream(signed char* buffer, std::int32_t offset, std::int32_t count);
    ~ByteArrayInputStream() override;

    std::int32_t available() override;
    void mark(std::int32_t readLimit) override;
    bool markSupported() override;
    using InputStream::read;
    std::int32_t read() override;
    std::int32_t read(signed char* buffer, std::int32_t offset, std::int32_t count) override;
    void reset() override;
    std::int32_t skip(std::int32_t n) override;
    void disposeBufferData() override;

    signed char* buf;   // owned
    std::int32_t count; // end index
    std::int32_t markPos;
    std::int32_t pos;

protected:
    void dynamic_ctor(signed char* buffer, std::int32_t offset, std::int32_t length);
    void dynamic_dtor();
};
