#pragma once
// Test helpers for PNG data: building small files by hand (chunks with correct checksums,
// deflated image data) and decoding with libpng as the reference.

#include <cstdint>
#include <string>
#include <vector>

namespace pngtest {

using Bytes = std::vector<unsigned char>;

void put32(Bytes& out, std::uint32_t v);
// One chunk: length, type, data, CRC.
void chunk(Bytes& out, const char* type, const Bytes& data);
Bytes ihdr(std::uint32_t w, std::uint32_t h, int depth, int colourType, int interlace = 0);
Bytes deflate(const Bytes& raw);
// A whole file: signature, IHDR, the extra chunks before IDAT (e.g. PLTE, tRNS), one IDAT with the
// deflated rows (each row starting with its filter byte), IEND.
struct Extra {
    std::string type;
    Bytes data;
};
Bytes file(std::uint32_t w, std::uint32_t h, int depth, int colourType, const Bytes& rows,
           const std::vector<Extra>& extras = {});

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
};

// libpng with the transformations that match the decoded subset: 16-bit samples cut to their
// high byte, palettes expanded (with tRNS as alpha), greyscale expanded to RGB; tRNS of
// greyscale and truecolour images is not applied. ignoreCrc: checksum errors are not fatal.
Decoded decodeWithLibpng(const Bytes& data, bool ignoreCrc = false);
// Our decoder, through png2native.
Decoded decodeWithGno(const Bytes& data);

} // namespace pngtest
