#pragma once
// Static helpers on byte and character arrays (newArr arrays).

#include <cstdint>

class Utils {
public:
    // Stores value big-endian at array[offset .. offset + 3]; returns 4.
    static std::int32_t putInt(std::int32_t value, signed char* array, std::int32_t offset);
    // The big-endian value at array[offset .. offset + 3].
    static std::int32_t getInt(const signed char* array, std::int32_t offset);
    // A new array of end + 1 characters; the first end - start are bytes[start .. end - 1] (as
    // codes 0 .. 255), the rest zero. Null for a negative start or end.
    static char16_t* byteToCharArray(const signed char* bytes, std::int32_t start, std::int32_t end);
    // A new array of end bytes; the first end - start are the low 8 bits of chars[start .. end - 1].
    // Null for a negative start or end.
    static signed char* charToByteArray(const char16_t* chars, std::int32_t start, std::int32_t end);

    static void static_ctor() {}
    static void static_dtor() {}
};
