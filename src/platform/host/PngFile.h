#pragma once
// PNG files of the host (libpng): screenshots of the RGB565 picture, written crash-safe
// (temporary file, sync, rename), and the decoding of the embedded window icon.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PngFile {
public:
    // Writes w x h RGB565 pixels as an 8-bit RGB PNG (each channel widened by repeating its top
    // bits). False with the reason in error; the target is then untouched.
    static bool writeRgb565(const std::string& path, const std::uint16_t* pixels, std::int32_t w, std::int32_t h,
                            std::string& error);
    // Decodes PNG data into 0xAARRGGBB pixels. False when the data is not a PNG libpng reads.
    static bool decodeArgb(const unsigned char* data, std::size_t size, std::vector<std::uint32_t>& argb,
                           std::int32_t& w, std::int32_t& h);
    // The 8-bit RGB of one RGB565 pixel.
    static void rgb565To888(std::uint16_t p, unsigned char rgb[3]);
};
