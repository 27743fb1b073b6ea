/*
 * Stores 32-bit values in byte arrays, highest byte first, and converts between bytes and 16-bit
 * characters. The converters return null for a rejected range or failed allocation, otherwise a
 * new array.
 */
#include "fmk/Utils.h"

#include "fmk/GnoArray.h"

// 0x01020304 is stored as 1, 2, 3, 4. Bounds are not checked; the returned 4 lets a caller advance
// its offset.
std::int32_t Utils::putInt(std::int32_t value, signed char* array, std::int32_t offset) {
    std::uint32_t u = static_cast<std::uint32_t>(value);
    array[offset] = static_cast<signed char>(u >> 24);
    array[offset + 1] = static_cast<signed char>(u >> 16);
    array[offset + 2] = static_cast<signed char>(u >> 8);
    array[offset + 3] = static_cast<signed char>(u);
    return 4;
}

std::int32_t Utils::getInt(const signed char* array, std::int32_t offset) {
    // Each byte passes through uint8_t, or a negative one would sign-extend and set the bits above
    // it.
    std::uint32_t u = (static_cast<std::uint32_t>(static_cast<std::uint8_t>(array[offset])) << 24) |
                      (static_cast<std::uint32_t>(static_cast<std::uint8_t>(array[offset + 1])) << 16) |
                      (static_cast<std::uint32_t>(static_cast<std::uint8_t>(array[offset + 2])) << 8) |
                      static_cast<std::uint32_t>(static_cast<std::uint8_t>(array[offset + 3]));
    return static_cast<std::int32_t>(u);
}

char16_t* Utils::byteToCharArray(const signed char* bytes, std::int32_t start, std::int32_t end) {
    // end itself must stay below the limit because the array gets end + 1 elements.
    if (start < 0 || end < 0 || end >= ARR_MAX_LEN) return nullptr;
    char16_t* chars = newArr<char16_t>(end + 1);
    if (!chars) return nullptr;
    // Copy only what the source array holds; the rest stays zero.
    std::int32_t stop = end < arrLen(bytes) ? end : arrLen(bytes);
    // The copy starts at index 0: start 2 and end 5 fill three of six elements.
    for (std::int32_t i = start; i < stop; i++) chars[i - start] = static_cast<std::uint8_t>(bytes[i]);
    return chars;
}

signed char* Utils::charToByteArray(const char16_t* chars, std::int32_t start, std::int32_t end) {
    if (start < 0 || end < 0) return nullptr;
    // Sized by end, without the extra element of byteToCharArray.
    signed char* bytes = newArr<signed char>(end);
    if (!bytes) return nullptr;
    std::int32_t stop = end < arrLen(chars) ? end : arrLen(chars);
    // Drops the high byte, so 0x0141 becomes 0x41.
    for (std::int32_t i = start; i < stop; i++) bytes[i - start] = static_cast<signed char>(chars[i] & 0xFF);
    return bytes;
}
