/*
 * Supplies defaults for byte sources, so that a subclass need only implement the single-byte
 * read(). The array reads are built on it, while the position counter is bookkeeping that they do
 * not consult.
 */
#include "fmk/InputStream.h"

#include "fmk/GnoArray.h"

InputStream::InputStream() : position(0) {}

InputStream::~InputStream() {}

std::int32_t InputStream::available() { return 0; }

void InputStream::close() {}

void InputStream::mark(std::int32_t) {}

bool InputStream::markSupported() { return false; }

std::int32_t InputStream::read(signed char* buffer) { return read(buffer, 0, arrLen(buffer)); }

std::int32_t InputStream::read(signed char* buffer, std::int32_t offset, std::int32_t count) {
    if (!buffer || offset < 0) return -1;
    std::int32_t end = arrLen(buffer);
    std::int32_t stored = 0;
    // The array's end limits the loop as well as count: length 10, offset 8 and count 5 store at
    // most 2 bytes.
    for (std::int32_t i = offset; stored < count && i < end; i++) {
        std::int32_t b = read();
        if (b == -1) break;
        buffer[i] = static_cast<signed char>(b);
        stored++;
    }
    // A count of 0 or an offset at the array's end also gives -1.
    return stored > 0 ? stored : -1;
}

void InputStream::reset() { position = 0; }

std::int32_t InputStream::skip(std::int32_t n) {
    // The counter is a 32-bit word: it wraps rather than overflow.
    position = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) + static_cast<std::uint32_t>(n));
    return n;
}

void InputStream::disposeBufferData() {}
