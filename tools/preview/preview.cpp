// Lays screenshots of the application out in a grid, each enlarged like the desktop window, with
// a grey gap of 8 pixels around and between them, into one PNG file:
//
//   preview OUT.png COLUMNS SCALE IN.png...
//
// The screenshots are what the host's `screenshot` script step writes (make-previews.sh drives
// the real program through a script), all of one size. Exit status 0 when the picture was
// written, 1 on bad usage, an input that cannot be read or an output that cannot be written.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png/PngFile.h"

namespace {

constexpr std::int32_t GAP = 8;
constexpr std::uint32_t GAP_COLOUR = 0xFF5A5A5A;

struct Picture {
    std::vector<std::uint32_t> argb;
    std::int32_t w = 0, h = 0;
};

bool readPicture(const std::string& path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.good() || in.eof() ? PngFile::decodeArgb(data.data(), data.size(), p.argb, p.w, p.h) : false;
}

int parseCount(const char* s, int lo, int hi) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    return end != s && *end == '\0' && v >= lo && v <= hi ? static_cast<int>(v) : -1;
}

} // namespace

int main(int argc, char** argv) {
    const int columns = argc >= 5 ? parseCount(argv[2], 1, 16) : -1;
    const int scale = argc >= 5 ? parseCount(argv[3], 1, 8) : -1;
    if (columns < 1 || scale < 1) {
        std::fprintf(stderr, "usage: preview OUT.png COLUMNS SCALE IN.png...\n");
        return 1;
    }
    std::vector<Picture> pictures(static_cast<std::size_t>(argc - 4));
    for (int i = 4; i < argc; i++) {
        Picture& p = pictures[static_cast<std::size_t>(i - 4)];
        if (!readPicture(argv[i], p)) {
            std::fprintf(stderr, "preview: cannot read %s as a PNG picture\n", argv[i]);
            return 1;
        }
        if (p.w != pictures[0].w || p.h != pictures[0].h) {
            std::fprintf(stderr, "preview: %s is %d x %d, the first picture %d x %d\n", argv[i], p.w, p.h,
                         pictures[0].w, pictures[0].h);
            return 1;
        }
    }
    const std::int32_t n = static_cast<std::int32_t>(pictures.size());
    const std::int32_t cols = n < columns ? n : columns;
    const std::int32_t rows = (n + cols - 1) / cols;
    const std::int32_t cw = pictures[0].w * scale, ch = pictures[0].h * scale;
    const std::int32_t W = cols * cw + (cols + 1) * GAP, H = rows * ch + (rows + 1) * GAP;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), GAP_COLOUR);
    for (std::int32_t i = 0; i < n; i++) {
        const Picture& p = pictures[static_cast<std::size_t>(i)];
        const std::int32_t x0 = GAP + (i % cols) * (cw + GAP), y0 = GAP + (i / cols) * (ch + GAP);
        for (std::int32_t y = 0; y < ch; y++)
            for (std::int32_t x = 0; x < cw; x++)
                out[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x0 + x)] =
                    p.argb[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(p.w) +
                           static_cast<std::size_t>(x / scale)];
    }
    std::string error;
    if (!PngFile::writeXrgb(argv[1], out.data(), W, H, 1, error)) {
        std::fprintf(stderr, "preview: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
