/*
 * Decodes a PNG held in memory in two independent ways, with libpng as the reference and with
 * GnoImage::png2native, and brings both results into one form: RGB565 words and one alpha byte per
 * pixel, row by row. The libpng side pulls its input through a callback with a cursor into the
 * data, and errors jump back to a single cleanup point. The GnoImage side copies the returned
 * arrays into vectors and then frees them. In both, ok tells the caller whether the pixels may be
 * compared.
 */
#include "PngFiles.h"

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <png.h>
#include <zlib.h>

#include "fmk/GnoArray.h"
#include "fmk/GnoImage.h"

namespace pngtest {

// A file that cannot be opened gives an empty result rather than an error, so callers have to test
// for emptiness.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

struct Reader {
    const Bytes* data;
    std::size_t pos;
};

// libpng expects exactly n bytes or no return at all; a short input therefore leaves through
// png_error, which ends in the jump made by fail.
void readBytes(png_structp png, png_bytep out, png_size_t n) {
    Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (r->pos + n > r->data->size()) png_error(png, "read past the end");
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
}

void quiet(png_structp, png_const_charp) {}

// An error handler must not return to libpng. The value 1 makes setjmp in decodeWithLibpng yield
// non-zero and take the cleanup branch.
void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Keeps the top 5, 6 and 5 bits: (255, 128, 8) gives 31, 32 and 1, which pack to 0xFC01.
std::uint16_t to565(unsigned r, unsigned g, unsigned b) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

} // namespace

Decoded decodeWithLibpng(const Bytes& data, bool ignoreCrc) {
    Decoded d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    png_infop info = png_create_info_struct(png);
    Reader reader{&data, 0};
    // Both vectors are declared before setjmp, so a jump back skips no constructor or destructor
    // and the early return still frees them.
    std::vector<png_bytep> rows;
    std::vector<png_byte> buffer;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        d.ok = false;
        return d;
    }
    png_set_read_fn(png, &reader, readBytes);
    if (ignoreCrc) png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(png, info);
    int type = png_get_color_type(png, info);
    d.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    bool paletteAlpha = false;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_bytep trans = nullptr;
        int nTrans = 0;
        if (png_get_tRNS(png, info, &trans, &nTrans, nullptr) != 0) {
            int nPal = 0;
            png_colorp pal = nullptr;
            png_get_PLTE(png, info, &pal, &nPal);
            // tRNS may cover fewer entries than the palette, the rest being opaque. A table
            // holding only 255 does not make the image transparent.
            for (int i = 0; i < nTrans && i < nPal; i++) paletteAlpha |= trans[i] < 255;
        }
        png_set_palette_to_rgb(png);
    } else if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_free_data(png, info, PNG_FREE_TRNS, 0); // not applied to greyscale or truecolour
    }
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    // The channel count and row size below reflect the transformations only after this call. A
    // 2-bit grey row of 10 pixels grows from 3 bytes to 30.
    png_read_update_info(png, info);
    d.w = static_cast<std::int32_t>(png_get_image_width(png, info));
    d.h = static_cast<std::int32_t>(png_get_image_height(png, info));
    int channels = png_get_channels(png, info);
    std::size_t rowBytes = png_get_rowbytes(png, info);
    buffer.resize(rowBytes * d.h);
    rows.resize(d.h);
    for (int y = 0; y < d.h; y++) rows[y] = buffer.data() + y * rowBytes;
    png_read_image(png, rows.data());
    // Reading on to the end lets an error in a chunk after the pixels fail the decode too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    d.ok = true;
    d.transparent = type == PNG_COLOR_TYPE_RGB_ALPHA || type == PNG_COLOR_TYPE_GRAY_ALPHA ||
                    (type == PNG_COLOR_TYPE_PALETTE && paletteAlpha);
    for (int y = 0; y < d.h; y++) {
        for (int x = 0; x < d.w; x++) {
            const png_byte* p = rows[y] + x * channels;
            d.rgb565.push_back(to565(p[0], p[1], p[2]));
            d.alpha.push_back(channels == 4 ? p[3] : 255);
        }
    }
    return d;
}

Decoded decodeWithGno(const Bytes& data) {
    Decoded d;
    // An exact-size heap copy, so that any read past the data is caught by the address sanitizer.
    unsigned char* copy = new unsigned char[data.empty() ? 1 : data.size()];
    if (!data.empty()) std::memcpy(copy, data.data(), data.size());
    std::uint16_t* px = nullptr;
    std::uint8_t* al = nullptr;
    // These start values, like the null pointers, are markers: the refusal branch below uses them
    // to see whether a failed call wrote to its outputs.
    std::int32_t w = -1, h = -1;
    bool tr = false;
    const char* failure = "";
    d.ok = GnoImage::png2native(copy, static_cast<std::int32_t>(data.size()), &px, &al, &w, &h, &tr, &failure) == 0;
    // Freed before the pixels are looked at, so a result still pointing into the input would show
    // up under the sanitizer.
    delete[] copy;
    if (!d.ok) {
        // Refused data leaves the out-parameters alone and always says why.
        if (failure == nullptr || px != nullptr || al != nullptr || w != -1 || h != -1)
            d.failure = "(no reason)";
        else
            d.failure = failure;
        return d;
    }
    if (failure != nullptr) d.ok = false;
    d.w = w;
    d.h = h;
    d.transparent = tr;
    std::int32_t n = w * h;
    d.rgb565.assign(px, px + n);
    if (al != nullptr) {
        d.alpha.assign(al, al + n);
    } else {
        d.alpha.assign(n, 255);
    }
    // The array lengths have to agree with w * h, and must be read before the arrays are deleted.
    if (arrLen(px) != n || (al != nullptr && arrLen(al) != n)) d.ok = false;
    deleteArrFunc(px);
    deleteArrFunc(al);
    return d;
}

} // namespace pngtest
