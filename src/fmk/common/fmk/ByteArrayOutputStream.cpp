/*
 * Appends bytes to an owned array whose array length is the capacity, while count is the number of
 * bytes written. Both write methods ask ensureRoom for space before they store and give -1 when it
 * cannot provide it. close trims the array to count, which lets toByteArray hand out the array
 * itself instead of a copy.
 */
#include "fmk/ByteArrayOutputStream.h"

#include <cstring>

#include "fmk/GnoArray.h"

ByteArrayOutputStream::ByteArrayOutputStream() { dynamic_ctor(32); }

ByteArrayOutputStream::ByteArrayOutputStream(std::int32_t size) { dynamic_ctor(size); }

ByteArrayOutputStream::~ByteArrayOutputStream() { dynamic_dtor(); }

void ByteArrayOutputStream::dynamic_ctor(std::int32_t size) {
    buf = newArr<signed char>(size < 0 ? 0 : size);
    count = 0;
    closed = false;
}

void ByteArrayOutputStream::dynamic_dtor() {
    deleteArrFunc(buf);
    buf = nullptr;
    count = 0;
}

bool ByteArrayOutputStream::ensureRoom(std::int32_t needed) {
    std::int32_t len = arrLen(buf);
    if (needed <= len) return true;
    if (closed) return false;
    // Doubled in 64 bits so that the size cannot overflow before the cap: from 32 bytes, a need of
    // 33 gives 64 and a need of 100 gives 100.
    std::int64_t wanted = 2 * static_cast<std::int64_t>(len);
    if (wanted < needed) wanted = needed;
    if (wanted > ARR_MAX_LEN) wanted = ARR_MAX_LEN;
    if (wanted < needed) return false;
    signed char* grown = newArr<signed char>(static_cast<std::int32_t>(wanted));
    // The old array is still in place here, so a failed allocation loses no written bytes.
    if (!grown) return false;
    if (count > 0) std::memcpy(grown, buf, static_cast<std::size_t>(count));
    deleteArrFunc(buf);
    buf = grown;
    return true;
}

void ByteArrayOutputStream::close() {
    if (closed) return;
    if (count < arrLen(buf)) {
        signed char* shrunk = newArr<signed char>(count);
        if (shrunk) {
            if (count > 0) std::memcpy(shrunk, buf, static_cast<std::size_t>(count));
            deleteArrFunc(buf);
            buf = shrunk;
        }
    }
    closed = true;
}

std::int32_t ByteArrayOutputStream::write(signed char b) {
    if (!ensureRoom(count + 1)) return -1;
    buf[count++] = b;
    return 1;
}

std::int32_t ByteArrayOutputStream::write(signed char* buffer, std::int32_t offset, std::int32_t n) {
    std::int32_t len = arrLen(buffer);
    if (!buffer || offset < 0 || offset > len) return -1;
    if (n > len - offset) n = len - offset;
    if (n <= 0) return 0;
    if (!ensureRoom(count + n)) return -1;
    std::memcpy(buf + count, buffer + offset, static_cast<std::size_t>(n));
    count += n;
    return n;
}

void ByteArrayOutputStream::flush() {}

// The capacity stays, so even a closed stream can take that many bytes again.
void ByteArrayOutputStream::reset() { count = 0; }

signed char* ByteArrayOutputStream::toByteArray() {
    // A closed stream whose array is longer than count, after a reset or a failed shrink, still
    // gives a copy.
    if (closed && count == arrLen(buf)) return buf;
    signed char* copy = newArr<signed char>(count);
    if (copy && count > 0) std::memcpy(copy, buf, static_cast<std::size_t>(count));
    return copy;
}
