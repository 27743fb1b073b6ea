#pragma once
// A font as the bytes of its .bmf file, as BitMapFont::writeTo writes them (a failed write fails
// the test and gives what was written), and a font read back from such bytes.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fmk/ByteArrayInputStream.h"
#include "fmk/ByteArrayOutputStream.h"
#include "fmk/GnoArray.h"
#include "fonts/BitMapFont.h"

namespace testsupport {

inline std::vector<std::uint8_t> fontBytes(BitMapFont* font) {
    ByteArrayOutputStream out;
    EXPECT_TRUE(font->writeTo(&out));
    signed char* arr = out.toByteArray();
    std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(arr),
                                    reinterpret_cast<std::uint8_t*>(arr) + arrLen(arr));
    deleteArrFunc(arr);
    return bytes;
}

// A new font (owned by the caller) read from the bytes through a byte array stream.
inline BitMapFont* fontFromBytes(const std::vector<std::uint8_t>& bytes) {
    signed char* arr = newArr<signed char>(static_cast<std::int32_t>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); i++) arr[i] = static_cast<signed char>(bytes[i]);
    ByteArrayInputStream in(arr);
    return BitMapFont::createFrom(&in);
}

} // namespace testsupport
