#pragma once
// Writes big-endian numbers and modified UTF-8 strings to another stream (not owned). The typed
// writers return the number of bytes the target took, or -1 on failure.

#include <cstdint>

#include "fmk/OutputStream.h"

class DataOutputStream : public OutputStream {
public:
    explicit DataOutputStream(OutputStream* target);
    ~DataOutputStream() override;

    // Passed on to the target (-1 without one).
    void close() override;
    std::int32_t write(signed char b) override;
    std::int32_t write(signed char* buffer) override;
    std::int32_t write(signed char* buffer, std::int32_t offset, std::int32_t count) override;
    void flush() override;

    std::int32_t writeBoolean(bool v);
    std::int32_t writeByte(std::int32_t v);  // low 8 bits
    std::int32_t writeShort(std::int32_t v); // low 16 bits
    std::int32_t writeChar(std::int32_t v);  // low 16 bits
    std::int32_t writeInt(std::int32_t v);
    // Four zero bytes, then the value as writeInt writes it.
    std::int32_t writeLong(std::int32_t v);
    // Four (eight) zero bytes: floating point is not carried by this encoding.
    std::int32_t writeFloat(float v);
    std::int32_t writeDouble(double v);
    // Two-byte length, then modified UTF-8, in one block write. -1 (nothing written) for null or
    // for a string that encodes to more than 65535 bytes.
    std::int32_t writeUTF(Osp::Base::String* str);
    // Two bytes per UTF-16 code unit, no length.
    std::int32_t writeChars(Osp::Base::String* str);

    OutputStream* out; // not owned

protected:
    std::int32_t writeBytes(const std::uint8_t* bytes, std::int32_t count);
};
