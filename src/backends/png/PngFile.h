#pragma once
// The program's one PNG writer (libpng), for the host's screenshots, the preview and font tools
// and the tests' pictures, and the decoding of PNG data in memory (the window icon, tests).
//
// Every write goes through Osp::Io::SafeFile: the picture is written to a temporary file beside
// the target, synced and renamed over it only when complete; a target that is not a regular file
// (a link, a device, a folder) is refused. On failure the target is untouched, no temporary is
// left and error holds "cannot write PATH: REASON".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PngFile {
public:
    // Writes w x h pixels of 8-bit RGB, row by row without padding, as an RGB PNG.
    static bool writeRgb(const std::string& path, const unsigned char* rgb, std::int32_t w, std::int32_t h,
                         std::string& error);
    // Writes w x h RGB565 pixels as an 8-bit RGB PNG (each channel widened by repeating its top
    // bits, rgb565To888).
    static bool writeRgb565(const std::string& path, const std::uint16_t* pixels, std::int32_t w, std::int32_t h,
                            std::string& error);
    // Writes w x h 0xAARRGGBB pixels of an opaque picture as an RGB PNG (the alpha byte is
    // dropped, so premultiplied and straight colours are the same here), each pixel enlarged to
    // scale x scale (scale >= 1).
    static bool writeXrgb(const std::string& path, const std::uint32_t* argb, std::int32_t w, std::int32_t h,
                          std::int32_t scale, std::string& error);
    // Decodes PNG data into 0xAARRGGBB pixels (straight alpha). False when the data is not a PNG
    // libpng reads.
    static bool decodeArgb(const unsigned char* data, std::size_t size, std::vector<std::uint32_t>& argb,
                           std::int32_t& w, std::int32_t& h);
    // The 8-bit RGB of one RGB565 pixel.
    static void rgb565To888(std::uint16_t p, unsigned char rgb[3]);
};
