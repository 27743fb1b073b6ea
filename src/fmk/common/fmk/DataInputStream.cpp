/*
 * Wraps a source stream: the plain stream calls are passed on, and the typed readers build their
 * values from single read() calls, high byte first. A null source is tolerated, with reads giving
 * -1 and skips 0. readUTF takes its length from readUnsignedShort and its bytes from readFully,
 * then decodes them into a new string.
 */
#include "fmk/DataInputStream.h"

#include <string>

#include "fmk/GnoArray.h"

DataInputStream::DataInputStream(InputStream* source) : in(source) {}

DataInputStream::~DataInputStream() {}

std::int32_t DataInputStream::available() { return in ? in->available() : -1; }

void DataInputStream::close() {
    if (in) in->close();
}

void DataInputStream::mark(std::int32_t readLimit) {
    if (in) in->mark(readLimit);
}

bool DataInputStream::markSupported() { return in && in->markSupported(); }

std::int32_t DataInputStream::read() { return in ? in->read() : -1; }

std::int32_t DataInputStream::read(signed char* buffer) { return in ? in->read(buffer) : -1; }

std::int32_t DataInputStream::read(signed char* buffer, std::int32_t offset, std::int32_t count) {
    return in ? in->read(buffer, offset, count) : -1;
}

void DataInputStream::reset() {
    if (in) in->reset();
}

std::int32_t DataInputStream::skip(std::int32_t n) { return in ? in->skip(n) : 0; }

void DataInputStream::disposeBufferData() {
    if (in) in->disposeBufferData();
}

void DataInputStream::readFully(signed char* buffer) { readFully(buffer, 0, arrLen(buffer)); }

void DataInputStream::readFully(signed char* buffer, std::int32_t offset, std::int32_t count) {
    std::int32_t done = 0;
    while (done < count) {
        std::int32_t n = read(buffer, offset + done, count - done);
        // A source may deliver fewer bytes than asked, so the loop continues at offset + done;
        // stopping on 0 as well keeps it from spinning on a source that makes no progress.
        if (n <= 0) return;
        done += n;
    }
}

std::int32_t DataInputStream::skipBytes(std::int32_t n) {
    std::int32_t done = 0;
    while (done < n) {
        std::int32_t s = skip(n - done);
        if (s < 1) break;
        done += s;
    }
    return done;
}

// The typed readers add the bytes as they come, -1 included, in wrapping 32-bit arithmetic.
bool DataInputStream::readBoolean() { return read() != 0; }

// The end of the stream gives -1 here, the same value as a stored byte 0xFF.
std::int8_t DataInputStream::readByte() { return static_cast<std::int8_t>(read()); }

std::int32_t DataInputStream::readUnsignedByte() { return read(); }

std::int16_t DataInputStream::readShort() { return static_cast<std::int16_t>(readUnsignedShort()); }

std::int32_t DataInputStream::readUnsignedShort() {
    // Separate statements fix the order of the reads, which one expression would leave open. Bytes
    // 0x12 and 0x34 give 0x1234; with both missing the sum is -256 - 1 = -257, which readUTF
    // rejects as a length.
    std::uint32_t b1 = static_cast<std::uint32_t>(read());
    std::uint32_t b2 = static_cast<std::uint32_t>(read());
    return static_cast<std::int32_t>((b1 << 8) + b2);
}

char16_t DataInputStream::readChar() { return static_cast<char16_t>(readUnsignedShort()); }

std::int32_t DataInputStream::readInt() {
    std::uint32_t b1 = static_cast<std::uint32_t>(read());
    std::uint32_t b2 = static_cast<std::uint32_t>(read());
    std::uint32_t b3 = static_cast<std::uint32_t>(read());
    std::uint32_t b4 = static_cast<std::uint32_t>(read());
    return static_cast<std::int32_t>((b1 << 24) + (b2 << 16) + (b3 << 8) + b4);
}

std::int32_t DataInputStream::readLong() {
    // The high half must be consumed although it is dropped, or the next reader would start in the
    // middle of this value.
    readInt();
    return readInt();
}

float DataInputStream::readFloat() {
    readInt();
    return 0.0f;
}

double DataInputStream::readDouble() {
    readInt();
    readInt();
    return 0.0;
}

Osp::Base::String* DataInputStream::readUTF() {
    std::int32_t n = readUnsignedShort();
    // A length read past the end of the stream is negative: there is no string.
    if (n < 0) return nullptr;
    signed char* raw = newArr<signed char>(n);
    if (!raw) return nullptr;
    readFully(raw, 0, n);
    std::u16string text;
    text.reserve(static_cast<std::size_t>(n));
    bool ok = true;
    for (std::int32_t i = 0; i < n && ok;) {
        std::uint32_t c = static_cast<std::uint8_t>(raw[i]);
        // The top four bits give the sequence length: 0 to 7 one byte, 12 and 13 two, 14 three.
        // Values 8 to 11 are continuation bytes and 15 would start a four-byte form, which
        // modified UTF-8 does not have; both reach default and reject the string.
        switch (c >> 4) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            text += static_cast<char16_t>(c);
            i += 1;
            break;
        case 12:
        case 13: {
            if (i + 2 > n) {
                // The break leaves only the switch; the loop ends because its condition tests ok.
                ok = false;
                break;
            }
            std::uint32_t c2 = static_cast<std::uint8_t>(raw[i + 1]);
            if ((c2 & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9, and 0xC0 0x80 gives the zero char.
            text += static_cast<char16_t>(((c & 0x1F) << 6) | (c2 & 0x3F));
            i += 2;
            break;
        }
        case 14: {
            if (i + 3 > n) {
                ok = false;
                break;
            }
            std::uint32_t c2 = static_cast<std::uint8_t>(raw[i + 1]);
            std::uint32_t c3 = static_cast<std::uint8_t>(raw[i + 2]);
            if ((c2 & 0xC0) != 0x80 || (c3 & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // 0xE2 0x82 0xAC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            text += static_cast<char16_t>(((c & 0x0F) << 12) | ((c2 & 0x3F) << 6) | (c3 & 0x3F));
            i += 3;
            break;
        }
        default: ok = false; break;
        }
    }
    // Reached on success and failure alike, so the raw bytes are freed either way.
    deleteArrFunc(raw);
    return ok ? new Osp::Base::String(std::move(text)) : nullptr;
}
