/*
 * Turns numbers and strings into big-endian bytes for a target stream. The typed writers lay out
 * their bytes locally and end in writeBytes, which passes them on and returns the target's result,
 * or -1 without a target or memory. The layouts mirror what DataInputStream reads, so a change on
 * one side needs the same change on the other.
 */
#include "fmk/DataOutputStream.h"

#include <vector>

#include "fmk/GnoArray.h"

DataOutputStream::DataOutputStream(OutputStream* target) : out(target) {}

DataOutputStream::~DataOutputStream() {}

void DataOutputStream::close() {
    if (out) out->close();
}

std::int32_t DataOutputStream::write(signed char b) { return out ? out->write(b) : -1; }

std::int32_t DataOutputStream::write(signed char* buffer) { return out ? out->write(buffer) : -1; }

std::int32_t DataOutputStream::write(signed char* buffer, std::int32_t offset, std::int32_t count) {
    return out ? out->write(buffer, offset, count) : -1;
}

void DataOutputStream::flush() {
    if (out) out->flush();
}

// Hands the bytes to the target in one block write (through a newArr array, as the target
// may read the array's length from its header).
std::int32_t DataOutputStream::writeBytes(const std::uint8_t* bytes, std::int32_t count) {
    if (!out) return -1;
    signed char* block = newArr<signed char>(count);
    if (!block) return -1;
    for (std::int32_t i = 0; i < count; i++) block[i] = static_cast<signed char>(bytes[i]);
    std::int32_t n = out->write(block, 0, count);
    // The block is gone as soon as the write returns, so a target has to copy the bytes and not
    // keep the pointer.
    deleteArrFunc(block);
    return n;
}

std::int32_t DataOutputStream::writeBoolean(bool v) {
    std::uint8_t b = v ? 1 : 0;
    return writeBytes(&b, 1);
}

std::int32_t DataOutputStream::writeByte(std::int32_t v) {
    // Only the low 8 bits go out: 300 is written as 44.
    std::uint8_t b = static_cast<std::uint8_t>(v);
    return writeBytes(&b, 1);
}

std::int32_t DataOutputStream::writeShort(std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    // Shifts make the byte order independent of the machine; bits above the low 16 are dropped, so
    // 0x51234 goes out as 0x12, 0x34.
    std::uint8_t b[2] = {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    return writeBytes(b, 2);
}

std::int32_t DataOutputStream::writeChar(std::int32_t v) { return writeShort(v); }

std::int32_t DataOutputStream::writeInt(std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    std::uint8_t b[4] = {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                         static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    return writeBytes(b, 4);
}

std::int32_t DataOutputStream::writeLong(std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    // The high half is plain zeros with no sign extension: -1 goes out as four 0x00 and four 0xFF,
    // and readLong still gets -1 because it keeps only the last four bytes.
    std::uint8_t b[8] = {0,
                         0,
                         0,
                         0,
                         static_cast<std::uint8_t>(u >> 24),
                         static_cast<std::uint8_t>(u >> 16),
                         static_cast<std::uint8_t>(u >> 8),
                         static_cast<std::uint8_t>(u)};
    return writeBytes(b, 8);
}

std::int32_t DataOutputStream::writeFloat(float) {
    // The argument is ignored; the zeros hold its place so that readFloat finds the four bytes it
    // skips.
    std::uint8_t b[4] = {0, 0, 0, 0};
    return writeBytes(b, 4);
}

std::int32_t DataOutputStream::writeDouble(double) {
    std::uint8_t b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    return writeBytes(b, 8);
}

std::int32_t DataOutputStream::writeUTF(Osp::Base::String* str) {
    if (!str) return -1;
    // The first two bytes are kept free for the length, which is known only after encoding.
    std::vector<std::uint8_t> bytes(2);
    for (std::int32_t i = 0; i < str->GetLength(); i++) {
        std::uint32_t c = str->CharAt(i);
        // Zero is left out of the one-byte range and becomes 0xC0 0x80, as modified UTF-8
        // requires.
        if (c >= 1 && c <= 127) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        } else if (c <= 2047) {
            bytes.push_back(static_cast<std::uint8_t>(0xC0 | ((c >> 6) & 0x1F)));
            bytes.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        } else {
            // Each half of a surrogate pair is encoded as a unit of its own, so a pair takes six
            // bytes.
            bytes.push_back(static_cast<std::uint8_t>(0xE0 | ((c >> 12) & 0x0F)));
            bytes.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
        }
    }
    // The limit counts encoded bytes, not chars: 21845 three-byte chars make 65535 and fit, one
    // more does not.
    std::size_t n = bytes.size() - 2;
    // The length field has 16 bits: a longer text would be cut and the stream misread.
    if (n > 65535) return -1;
    bytes[0] = static_cast<std::uint8_t>(n >> 8);
    bytes[1] = static_cast<std::uint8_t>(n);
    return writeBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

std::int32_t DataOutputStream::writeChars(Osp::Base::String* str) {
    if (!str) return -1;
    // Unlike writeUTF, this puts no length in front, so a reader has to know the number of chars
    // by other means.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(str->GetLength()) * 2);
    for (std::int32_t i = 0; i < str->GetLength(); i++) {
        char16_t c = str->CharAt(i);
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    return writeBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}
