#pragma once
// Reads big-endian numbers and modified UTF-8 strings from another stream (not owned). The
// typed readers do not detect the end: a byte past the end counts as -1 in their sums.

#include <cstdint>

#include "fmk/InputStream.h"

class DataInputStream : public InputStream {
public:
    explicit DataInputStream(InputStream* source);
    ~DataInputStream() override;

    // Passed on to the source (available() is -1 without one).
    std::int32_t available() override;
    void close() override;
    void mark(std::int32_t readLimit) override;
    bool markSupported() override;
    std::int32_t read() override;
    std::int32_t read(signed char* buffer) override;
    std::int32_t read(signed char* buffer, std::int32_t offset, std::int32_t count) override;
    void reset() override;
    std::int32_t skip(std::int32_t n) override;
    void disposeBufferData() override;

    // Reads until the array (or count bytes from offset) is filled or a read gives 0 or -1.
    // A short read is not reported; the rest of the array keeps its contents.
    void readFully(signed char* buffer);
    void readFully(signed char* buffer, std::int32_t offset, std::int32_t count);
    // Skips until n bytes are skipped or a skip gives less than 1; returns the number skipped.
    std::int32_t skipBytes(std::int32_t n);

    bool readBoolean();
    std::int8_t readByte();
    std::int32_t readUnsignedByte();
    std::int16_t readShort();
    std::int32_t readUnsignedShort();
    char16_t readChar();
    std::int32_t readInt();
    // Eight bytes; the value is the last four.
    std::int32_t readLong();
    // Skip four (eight) bytes and give 0.0: floating point is not carried by this encoding.
    float readFloat();
    double readDouble();
    // A new string, or null when the bytes are not modified UTF-8 (or the length is unreadable).
    Osp::Base::String* readUTF();

    InputStream* in; // not owned
};
