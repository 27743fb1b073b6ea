/*
 * Turns pixel buffers of several layouts into RGB PNG files and PNG data back into packed pixels.
 * The RGB565 and XRGB writers expand their input into a plain RGB buffer and hand it to writeRgb,
 * which alone touches the file and builds the error text. Decoding works in memory and reports
 * failure only by its result.
 */
#include "png/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Osp/Io/SafeFile.h"

// Repeating the top bits makes the full range map to the full range: red 31 gives 248 | 7 = 255
// and 0 stays 0, while a middle value such as 16 gives 128 | 4 = 132.
void PngFile::rgb565To888(std::uint16_t p, unsigned char rgb[3]) {
    unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    rgb[0] = static_cast<unsigned char>((r << 3) | (r >> 2));
    rgb[1] = static_cast<unsigned char>((g << 2) | (g >> 4));
    rgb[2] = static_cast<unsigned char>((b << 3) | (b >> 2));
}

bool PngFile::writeRgb(const std::string& path, const unsigned char* rgb, std::int32_t w, std::int32_t h,
                       std::string& error) {
    error.clear();
    // The size limit also keeps the row stride w * 3 within an int, at most 196608.
    if (!rgb || w <= 0 || h <= 0 || w > 65536 || h > 65536) {
        error = "cannot write " + path + ": no picture to write";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    Osp::Io::SafeFile f;
    std::FILE* out = f.open(path) ? f.stream() : nullptr;
    if (!out) {
        error = "cannot write " + path + ": " + (f.reason().empty() ? "the file could not be made" : f.reason());
        return false;
    }
    // Cleared first so that a value left by some earlier call is not taken for the reason of this
    // write's failure.
    errno = 0;
    bool ok = png_image_write_to_stdio(&image, out, 0, rgb, w * 3, nullptr) != 0;
    if (!ok) {
        // A failed write shows in errno (the disk is full); other failures are libpng's.
        if (errno != 0) {
            f.noteFailure(errno);
            error = "cannot write " + path + ": " + f.reason();
        } else {
            error = "cannot write " + path + ": " + image.message;
        }
    } else if (!f.commit()) {
        ok = false;
        error = "cannot write " + path + ": " + f.reason();
    }
    png_image_free(&image);
    return ok;
}

bool PngFile::writeRgb565(const std::string& path, const std::uint16_t* pixels, std::int32_t w, std::int32_t h,
                          std::string& error) {
    // Bad arguments are passed on as a null picture, so writeRgb clears the old error and words
    // the refusal in one place.
    if (!pixels || w <= 0 || h <= 0) return writeRgb(path, nullptr, 0, 0, error);
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h); i++)
        rgb565To888(pixels[i], &rgb[i * 3]);
    return writeRgb(path, rgb.data(), w, h, error);
}

bool PngFile::writeXrgb(const std::string& path, const std::uint32_t* argb, std::int32_t w, std::int32_t h,
                        std::int32_t scale, std::string& error) {
    // The scale is bounded before the sizes are multiplied; the enlarged sides must then still
    // pass the limit in writeRgb.
    if (!argb || w <= 0 || h <= 0 || scale < 1 || scale > 64) return writeRgb(path, nullptr, 0, 0, error);
    const std::size_t ow = static_cast<std::size_t>(w) * static_cast<std::size_t>(scale);
    const std::size_t oh = static_cast<std::size_t>(h) * static_cast<std::size_t>(scale);
    std::vector<unsigned char> rgb(ow * oh * 3);
    for (std::size_t y = 0; y < oh; y++) {
        // Integer division repeats source rows and pixels: at scale 3, output rows 0 to 2 read
        // source row 0 and rows 3 to 5 read row 1.
        const std::uint32_t* row = argb + (y / static_cast<std::size_t>(scale)) * static_cast<std::size_t>(w);
        unsigned char* o = &rgb[y * ow * 3];
        for (std::size_t x = 0; x < ow; x++) {
            std::uint32_t p = row[x / static_cast<std::size_t>(scale)];
            o[x * 3] = static_cast<unsigned char>(p >> 16);
            o[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            o[x * 3 + 2] = static_cast<unsigned char>(p);
        }
    }
    return writeRgb(path, rgb.data(), static_cast<std::int32_t>(ow), static_cast<std::int32_t>(oh), error);
}

bool PngFile::decodeArgb(const unsigned char* data, std::size_t size, std::vector<std::uint32_t>& argb, std::int32_t& w,
                         std::int32_t& h) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts whatever the file holds to four
    // bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    argb.resize(rgba.size() / 4);
    for (std::size_t i = 0; i < argb.size(); i++) {
        const unsigned char* p = &rgba[i * 4];
        // The bytes come as R, G, B, A whatever the machine's byte order: 11 22 33 80 in hex
        // becomes 0x80112233.
        argb[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    // Reached only on success, so a failed decode leaves argb, w and h as the caller had them.
    w = static_cast<std::int32_t>(image.width);
    h = static_cast<std::int32_t>(image.height);
    return true;
}
