#pragma once
// A stream that is always at its end.

#include <cstdint>

#include "fmk/InputStream.h"

class HttpInputStream : public InputStream {
public:
    HttpInputStream();
    ~HttpInputStream() override;

    std::int32_t available() override;
    using InputStream::read;
    std::int32_t read() override;
    std::int32_t read(signed char* buffer, std::int32_t offset, std::int32_t count) override;
};
