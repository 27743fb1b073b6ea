#pragma once
// Helpers shared by the font tests: glyphs and fonts built in memory, fonts turned into .bmf
// bytes and read back.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Osp/Base/String.h"
#include "fmk/ByteArrayInputStream.h"
#include "fmk/ByteArrayOutputStream.h"
#include "fmk/GnoArray.h"
#include "fonts/BitMapCharacter.h"
#include "fonts/BitMapFont.h"
#include "support/FontBytes.h"

namespace fonttest {

using Bytes = std::vector<std::uint8_t>;

// A glyph whose coverage at (col, row) is cov(col, row) & 15.
inline BitMapCharacter* makeGlyph(std::int32_t cp, std::int32_t adv, std::int32_t ofsX, std::int32_t ofsY,
                                  std::int32_t w, std::int32_t h,
                                  const std::function<std::int32_t(std::int32_t, std::int32_t)>& cov) {
    auto* g = new BitMapCharacter(cp, adv, ofsX, ofsY, w, h, nullptr);
    for (std::int32_t r = 0; r < h; r++)
        for (std::int32_t c = 0; c < w; c++) g->setCoverage(c, r, cov(c, r));
    return g;
}

// A glyph filled with one coverage value.
inline BitMapCharacter* makeSolid(std::int32_t cp, std::int32_t adv, std::int32_t ofsX, std::int32_t ofsY,
                                  std::int32_t w, std::int32_t h, std::int32_t n = 15) {
    return makeGlyph(cp, adv, ofsX, ofsY, w, h, [n](std::int32_t, std::int32_t) { return n; });
}

// The .bmf bytes of a font, and a font read from bytes through a byte array stream.
inline Bytes toBytes(BitMapFont* font) { return testsupport::fontBytes(font); }
inline BitMapFont* fromBytes(const Bytes& bytes) { return testsupport::fontFromBytes(bytes); }

// Appends a big-endian value of the given byte count.
inline void put(Bytes& b, std::uint32_t v, int count) {
    for (int i = count - 1; i >= 0; i--) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The header of a .bmf file with an ASCII name.
inline Bytes header(const char* name, std::int32_t lineHeight, std::int32_t count) {
    Bytes b = {'B', 'M', 'F', 1};
    std::string n(name);
    put(b, static_cast<std::uint32_t>(n.size()), 2);
    b.insert(b.end(), n.begin(), n.end());
    put(b, 0, 4);
    put(b, static_cast<std::uint32_t>(lineHeight), 1);
    put(b, static_cast<std::uint32_t>(count), 2);
    return b;
}

// A glyph record; words are the packed coverage words (only written when w and h are non-zero).
inline void record(Bytes& b, std::int32_t cp, std::int32_t adv, std::int32_t ofsX, std::int32_t ofsY, std::int32_t w,
                   std::int32_t h, const std::vector<std::uint32_t>& words = {}) {
    put(b, static_cast<std::uint32_t>(cp), 2);
    put(b, static_cast<std::uint32_t>(adv), 1);
    put(b, static_cast<std::uint32_t>(ofsX), 1);
    put(b, static_cast<std::uint32_t>(ofsY), 1);
    put(b, static_cast<std::uint32_t>(w), 1);
    put(b, static_cast<std::uint32_t>(h), 1);
    for (std::uint32_t word : words) put(b, word, 4);
}

inline Osp::Base::String str(const char* utf8) { return Osp::Base::String(utf8); }

} // namespace fonttest
