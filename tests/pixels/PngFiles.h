#pragma once
// Test helpers for PNG data: the hand-built files of support/TestPng.h and decoding with libpng
// as the reference.

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestPng.h"

namespace pngtest {

// The file builders are shared with the other test programs.
using testpng::Bytes;
using testpng::chunk;
using testpng::deflate;
using testpng::Extra;
using testpng::file;
using testpng::ihdr;
using testpng::put32;

Bytes readFile(const std::string& path);

// What a decoder gave: the RGB565 words and the per-pixel alpha (255 where there is no alpha
// plane), and whether the image is transparent.
struct Decoded {
    bool ok = false;
    std::int32_t w = 0, h = 0;
    std::vector<std::uint16_t> rgb565;
    std::vector<std::uint8_t> alpha;
    bool transparent = false;
    bool interlaced = false;
    std::string failure; // our decoder's reason when it refuses the data
};

// libpng with the transformations that match the decoded subset: 16-bit samples cut to their
// high byte, palettes expanded (with tRNS as alpha), greyscale expanded to RGB; tRNS of
// greyscale and truecolour images is not applied. ignoreCrc: checksum errors are not fatal.
Decoded decodeWithLibpng(const Bytes& data, bool ignoreCrc = false);
// Our decoder, through png2native.
Decoded decodeWithGno(const Bytes& data);

} // namespace pngtest
