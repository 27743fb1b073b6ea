/*
 * Converts between PNG data and pixel arrays through libpng's simplified png_image interface.
 * Writing widens RGB565 pixels to 24-bit RGB, fills a temporary file and renames it over the
 * target once everything has succeeded. Reading lets libpng expand the data to RGBA and then packs
 * each pixel into one 32-bit word.
 */
#include "PngFile.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void PngFile::rgb565To888(std::uint16_t p, unsigned char rgb[3]) {
    unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    // The top bits fill the low ones, so 31 becomes 248 | 7 = 255 and 0 stays 0; a plain shift
    // would stop at 248.
    rgb[0] = static_cast<unsigned char>((r << 3) | (r >> 2));
    rgb[1] = static_cast<unsigned char>((g << 2) | (g >> 4));
    rgb[2] = static_cast<unsigned char>((b << 3) | (b >> 2));
}

bool PngFile::writeRgb565(const std::string& path, const std::uint16_t* pixels, std::int32_t w, std::int32_t h,
                          std::string& error) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; i++) rgb565To888(pixels[i], &rgb[i * 3]);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = png_image_write_to_stdio(&image, f, 0, rgb.data(), w * 3, nullptr) != 0;
    if (!ok) error = "cannot write " + path + ": " + image.message;
    // fflush hands stdio's buffer to the system first, as fsync covers only what has arrived
    // there.
    ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    if (std::fclose(f) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        if (error.empty()) error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
    }
    png_image_free(&image);
    return ok;
}

bool PngFile::decodeArgb(const unsigned char* data, std::size_t size, std::vector<std::uint32_t>& argb, std::int32_t& w,
                         std::int32_t& h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    // Set between the two read calls, this makes libpng convert whatever the data holds to four
    // bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The outputs are touched only from here on, after a complete decode.
    argb.resize(rgba.size() / 4);
    for (std::size_t i = 0; i < argb.size(); i++) {
        const unsigned char* p = &rgba[i * 4];
        argb[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    w = static_cast<std::int32_t>(image.width);
    h = static_cast<std::int32_t>(image.height);
    return true;
}
