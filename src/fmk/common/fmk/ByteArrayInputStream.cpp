/*
 * Serves reads from a window of an array the stream takes over, where count is an absolute end
 * index and not a length. Both constructors go through dynamic_ctor, which clips the window; reads
 * and skips then move pos up to count at most, and mark and reset save and restore pos.
 */
#include "fmk/ByteArrayInputStream.h"

#include <cstring>

#include "fmk/GnoArray.h"

ByteArrayInputStream::ByteArrayInputStream(signed char* buffer) { dynamic_ctor(buffer, 0, arrLen(buffer)); }

ByteArrayInputStream::ByteArrayInputStream(signed char* buffer, std::int32_t offset, std::int32_t length) {
    dynamic_ctor(buffer, offset, length);
}

ByteArrayInputStream::~ByteArrayInputStream() { dynamic_dtor(); }

void ByteArrayInputStream::dynamic_ctor(signed char* buffer, std::int32_t offset, std::int32_t length) {
    buf = buffer;
    std::int32_t len = arrLen(buffer);
    // The window is clipped to the array, so no read can leave it.
    if (offset < 0) offset = 0;
    if (offset > len) offset = len;
    if (length < 0) length = 0;
    // Compared by subtraction so that offset + length cannot overflow: 10 bytes with offset 8 and
    // length 5 leave length 2 and count 10.
    if (length > len - offset) length = len - offset;
    pos = offset;
    markPos = offset;
    count = offset + length;
}

void ByteArrayInputStream::dynamic_dtor() { disposeBufferData(); }

void ByteArrayInputStream::disposeBufferData() {
    deleteArrFunc(buf);
    buf = nullptr;
    // With pos and count both 0, later reads give -1 instead of touching the freed array.
    pos = 0;
    markPos = 0;
    count = 0;
}

std::int32_t ByteArrayInputStream::available() { return count - pos; }

void ByteArrayInputStream::mark(std::int32_t) { markPos = pos; }

bool ByteArrayInputStream::markSupported() { return true; }

std::int32_t ByteArrayInputStream::read() {
    if (pos >= count) return -1;
    // The unsigned cast keeps a byte 0xFF as 255, distinct from the -1 that marks the end.
    return static_cast<std::uint8_t>(buf[pos++]);
}

std::int32_t ByteArrayInputStream::read(signed char* buffer, std::int32_t offset, std::int32_t n) {
    if (pos >= count) return -1;
    std::int32_t len = arrLen(buffer);
    if (!buffer || offset < 0 || offset > len || n < 0) return -1;
    if (n > count - pos) n = count - pos;
    if (n > len - offset) n = len - offset;
    if (n > 0) std::memcpy(buffer + offset, buf + pos, static_cast<std::size_t>(n));
    pos += n;
    return n;
}

void ByteArrayInputStream::reset() { pos = markPos; }

std::int32_t ByteArrayInputStream::skip(std::int32_t n) {
    if (n < 0) n = 0;
    if (n > count - pos) n = count - pos;
    pos += n;
    return n;
}
