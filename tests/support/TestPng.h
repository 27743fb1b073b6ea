#pragma once
// Building small PNG files by hand for the tests: chunks with correct checksums, the header,
// deflated image data, whole files of any type and depth, and the common case of an 8-bit RGBA
// picture made from 0xAARRGGBB pixels. Header only; every test program links zlib through the
// application's libraries.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace testpng {

using Bytes = std::vector<unsigned char>;

// Appends v big-endian.
inline void put32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(v >> s));
}

// One chunk: length, type, data, CRC.
inline void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The 13 data bytes of an IHDR chunk.
inline Bytes ihdr(std::uint32_t w, std::uint32_t h, int depth, int colourType, int interlace = 0) {
    Bytes d;
    put32(d, w);
    put32(d, h);
    d.push_back(static_cast<unsigned char>(depth));
    d.push_back(static_cast<unsigned char>(colourType));
    d.push_back(0);
    d.push_back(0);
    d.push_back(static_cast<unsigned char>(interlace));
    return d;
}

// raw as one zlib stream (default compression).
inline Bytes deflate(const Bytes& raw) {
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(len);
    compress(out.data(), &len, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(len);
    return out;
}

// A whole file: signature, IHDR, the extra chunks before IDAT (e.g. PLTE, tRNS), one IDAT with
// the deflated rows (each row starting with its filter byte), IEND.
struct Extra {
    std::string type;
    Bytes data;
};
inline Bytes file(std::uint32_t w, std::uint32_t h, int depth, int colourType, const Bytes& rows,
                  const std::vector<Extra>& extras = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(out, "IHDR", ihdr(w, h, depth, colourType));
    for (const Extra& e : extras) chunk(out, e.type.c_str(), e.data);
    chunk(out, "IDAT", deflate(rows));
    chunk(out, "IEND", {});
    return out;
}

// An RGBA file (colour type 6, 8 bits, no filter) of w x h pixels given row by row as
// 0xAARRGGBB (straight, not premultiplied, as PNG stores them).
inline Bytes rgba(std::int32_t w, std::int32_t h, const std::vector<std::uint32_t>& argb) {
    Bytes rows;
    for (std::int32_t y = 0; y < h; y++) {
        rows.push_back(0);
        for (std::int32_t x = 0; x < w; x++) {
            std::uint32_t p =
                argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            rows.insert(rows.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                     static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
        }
    }
    return file(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 8, 6, rows);
}

// The same with every pixel of one colour.
inline Bytes rgba(std::int32_t w, std::int32_t h, std::uint32_t argb) {
    std::size_t n = w > 0 && h > 0 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
    return rgba(w, h, std::vector<std::uint32_t>(n, argb));
}

// Writes data to path, making its folder first; false when the file could not be written.
inline bool writeFile(const std::filesystem::path& path, const Bytes& data) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

} // namespace testpng
