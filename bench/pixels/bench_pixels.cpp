// Pixel benchmarks. One binary holds our code and the peers side by side, each group with a
// memcpy of the same bytes as the speed-of-light line:
//   Decode/*    PNG decoding of a photo-like 240 x 320 RGBA image and of the resource images:
//               GnoImage::png2native against libpng, libspng, stb_image and zlib's inflate alone
//   FrameCopy/* drawRGB of the 240 x 320 back buffer to RGB565 against pixman's SRC composite
//   Over/*      source over of a full 240 x 320 premultiplied image against pixman's OVER

#include <benchmark/benchmark.h>

#include <pixman.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef HAVE_SPNG
#include <spng.h>
#endif
#ifdef HAVE_STB
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#endif

#include "fmk/CanvasGraphics.h"
#include "fmk/GnoArray.h"
#include "fmk/GnoImage.h"
#include "pixels/AppImage.h"

namespace {

// The size of the generated picture and of all frame copy and blending buffers: 76800 pixels, or
// 307200 bytes at 4 bytes each. The images from Res keep their own sizes.
constexpr int W = 240, H = 320;
using Bytes = std::vector<unsigned char>;

// A photo-like picture: smooth gradients, soft shapes and sensor-like noise; alpha with fully
// clear and fully opaque areas and soft edges between them.
std::vector<std::uint32_t> photoLike(bool premultiplied) {
    // The fixed seed gives the same noise in every run. The premultiplied flag does not change how
    // many numbers are drawn, so both variants show the same picture.
    std::mt19937 rng(2024);
    std::vector<std::uint32_t> px(W * H);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            double fx = x / double(W), fy = y / double(H);
            double r = 128 + 90 * std::sin(fx * 5 + fy * 2) + 30 * std::cos(fy * 13);
            double g = 110 + 80 * std::cos(fx * 3 - fy * 4) + 25 * std::sin(fx * 17);
            double b = 100 + 70 * std::sin(fy * 6 + 1) + 40 * std::cos((fx + fy) * 9);
            double d = std::hypot(fx - 0.5, (fy - 0.45) * 0.75);
            // The slope is clamped at both ends: from d = 0.42 outwards the pixel is clear, up to
            // about d = 0.137 it is opaque, and d = 0.3 gives 108.
            double a = std::clamp((0.42 - d) * 900.0, 0.0, 255.0); // an opaque disc with soft edges
            // The bottom quarter replaces the disc's alpha with a vertical fade: row 241 gets 251
            // and the last row, 319, gets 3.
            if (y > H * 3 / 4) a = std::clamp(255.0 * (H - y) / (H / 4.0), 0.0, 255.0);
            // The remainder is 0 to 12, so the noise is -6 to +6. The clamp keeps a bright or dark
            // channel from spilling into its neighbour when the pixel is packed.
            auto noisy = [&](double v) { return std::clamp(int(v + int(rng() % 13) - 6), 0, 255); };
            std::uint32_t A = static_cast<std::uint32_t>(a), R = noisy(r), G = noisy(g), B = noisy(b);
            if (premultiplied) {
                // Using A + 1 with a shift by 8 keeps both ends exact: alpha 255 leaves the colour
                // unchanged and alpha 0 makes it 0. In between, 200 at alpha 127 becomes 200 * 128
                // >> 8 = 100. No channel can exceed its alpha, as premultiplied data requires.
                R = R * (A + 1) >> 8;
                G = G * (A + 1) >> 8;
                B = B * (A + 1) >> 8;
            }
            // Alpha sits in the top byte, then red, green and blue, the layout pixman calls
            // a8r8g8b8. The pixman benchmarks can therefore use these words without conversion.
            px[y * W + x] = A << 24 | R << 16 | G << 8 | B;
        }
    }
    return px;
}

// libpng calls this many times while encoding, so each piece is appended. The pointer it gets back
// is the one encodePhoto passed to png_set_write_fn.
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Encoded with libpng's defaults (adaptive filters, compression level 6), like a real file.
Bytes encodePhoto() {
    // PNG stores colours that are not multiplied by alpha, hence the plain variant.
    std::vector<std::uint32_t> px = photoLike(false);
    Bytes rgba(W * H * 4);
    for (int i = 0; i < W * H; i++) {
        // Storing into a byte keeps the low 8 bits, so no masks are needed: 0x80FF4020 becomes FF
        // 40 20 80, the R, G, B, A order that PNG expects whatever the machine's byte order.
        rgba[4 * i] = px[i] >> 16;
        rgba[4 * i + 1] = px[i] >> 8;
        rgba[4 * i + 2] = px[i];
        rgba[4 * i + 3] = px[i] >> 24;
    }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, nullptr);
    png_set_IHDR(png, info, W, H, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < H; y++) png_write_row(png, rgba.data() + y * W * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PNG numbers are big-endian: 00 00 01 40 is 320. The first byte is widened before the shift
// because a value of 128 or more shifted by 24 would not fit a signed int; the smaller shifts do
// fit, and the result is unsigned.
std::uint32_t be32(const unsigned char* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The concatenated IDAT data and the inflated size (filter bytes included).
struct Stream {
    Bytes idat;
    std::size_t inflated = 0;
};

// Walks the chunks once to collect what the zlib and memcpy baselines need, so that parsing stays
// out of their timed loops.
Stream idatOf(const Bytes& png) {
    Stream s;
    std::uint32_t w = 0, h = 0;
    int depth = 8, type = 6;
    // The first chunk follows the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type,
    // the data and a 4-byte checksum, so the next one starts 12 + len bytes on.
    for (std::size_t off = 8; off + 8 <= png.size();) {
        std::uint32_t len = be32(&png[off]);
        const unsigned char* t = &png[off + 4];
        if (std::memcmp(t, "IHDR", 4) == 0) {
            // IHDR's data starts at off + 8: the width, the height 4 bytes later, then one byte
            // each for bit depth and colour type.
            w = be32(&png[off + 8]);
            h = be32(&png[off + 12]);
            depth = png[off + 16];
            type = png[off + 17];
        } else if (std::memcmp(t, "IDAT", 4) == 0) {
            // An image's compressed data may be split over several IDAT chunks that form one zlib
            // stream, so they are joined in file order without their headers and checksums.
            s.idat.insert(s.idat.end(), &png[off + 8], &png[off + 8 + len]);
        }
        off += 12 + len;
    }
    // Samples per pixel by colour type: 3 for RGB, 4 for RGBA, 2 for grey with alpha, and 1 for
    // grey or a palette index.
    int samples = type == 2 ? 3 : type == 6 ? 4 : type == 4 ? 2 : 1;
    // Each row is a filter byte plus its pixels rounded up to whole bytes, for an image without
    // interlacing. The photo gives (1 + 960) * 320 = 307520; a row of 5 pixels at 4 bits takes 1 +
    // 3 bytes.
    s.inflated = (1 + (std::size_t(w) * samples * depth + 7) / 8) * h;
    return s;
}

// A read position in a PNG held in memory. It does not own the bytes, which must stay alive until
// the decode ends.
struct PngReader {
    const Bytes* data;
    std::size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
    PngReader* r = static_cast<PngReader*>(png_get_io_ptr(png));
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
}

// ---- decoding ----

void decodeOurs(benchmark::State& state, const Bytes& png) {
    // The copy is made before the loop, so it is not timed, and the decoder works on a buffer of
    // this benchmark's own.
    Bytes copy = png;
    for (auto _ : state) {
        std::uint16_t* px = nullptr;
        std::uint8_t* al = nullptr;
        std::int32_t w, h;
        bool tr;
        GnoImage::png2native(copy.data(), static_cast<std::int32_t>(copy.size()), &px, &al, &w, &h, &tr);
        benchmark::DoNotOptimize(px);
        // The arrays are handed over anew by each decode, so they are released in each iteration.
        // Their allocation and release thus count as part of the decoding time.
        deleteArrFunc(px);
        deleteArrFunc(al);
    }
}

// One libpng decode of png to 8-bit RGBA into out (rows: scratch for the row pointers).
void libpngDecode(const Bytes& png, Bytes& out, std::vector<png_bytep>& rows) {
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // A new reader at position 0 for each call lets the same bytes be decoded again and again.
    PngReader r{&png, 0};
    png_set_read_fn(p, &r, pngRead);
    png_read_info(p, info);
    // These four requests bring each kind of PNG to the same 8-bit RGBA: palettes and low bit
    // depths are expanded, 16-bit samples cut to 8, grey spread to RGB, and opaque alpha added
    // where there is none. They must come before png_read_update_info, which applies them to the
    // row layout.
    png_set_expand(p);
    png_set_strip_16(p);
    png_set_gray_to_rgb(p);
    png_set_add_alpha(p, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(p, info);
    std::uint32_t w = png_get_image_width(p, info), h = png_get_image_height(p, info);
    // With buffers kept by the caller, a second decode of the same image resizes to the same size
    // and allocates nothing here.
    out.resize(std::size_t(w) * h * 4);
    rows.resize(h);
    // The row pointers lead into out, so they are set only after the resize, which may move its
    // storage.
    for (std::uint32_t y = 0; y < h; y++) rows[y] = out.data() + std::size_t(y) * w * 4;
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    benchmark::DoNotOptimize(out.data());
}

// The buffers live outside the loop, so after the first iteration their allocation is no longer in
// the time. DecodeOps::libpng does the opposite on purpose.
void decodeLibpng(benchmark::State& state, const Bytes& png) {
    Bytes out;
    std::vector<png_bytep> rows;
    for (auto _ : state) libpngDecode(png, out, rows);
}

#ifdef HAVE_SPNG
void decodeSpng(benchmark::State& state, const Bytes& png) {
    Bytes out;
    for (auto _ : state) {
        // A context decodes a single image, so creating and freeing it belongs to the cost of each
        // iteration.
        spng_ctx* ctx = spng_ctx_new(0);
        // Chunks are used whatever their checksum says, for critical and ancillary chunks alike.
        spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
        spng_set_png_buffer(ctx, png.data(), png.size());
        std::size_t n = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &n);
        out.resize(n);
        spng_decode_image(ctx, out.data(), n, SPNG_FMT_RGBA8, 0);
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
}
#endif

#ifdef HAVE_STB
void decodeStb(benchmark::State& state, const Bytes& png) {
    for (auto _ : state) {
        int w, h, n;
        // The final 4 asks for RGBA whatever the file holds; n only reports the file's own channel
        // count. The library allocates the result, so that is timed as well.
        unsigned char* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(px);
        stbi_image_free(px);
    }
}
#endif

// A floor for a decoder that inflates with zlib: the same compressed data is unpacked, but the
// filters are not undone and no pixel is converted.
void inflateOnly(benchmark::State& state, const Bytes& png) {
    Stream s = idatOf(png);
    Bytes out(s.inflated);
    for (auto _ : state) {
        // uncompress reads n as the room available and overwrites it with the length produced, so
        // it is set again in each iteration.
        uLongf n = out.size();
        uncompress(out.data(), &n, s.idat.data(), s.idat.size());
        benchmark::DoNotOptimize(out.data());
    }
}

// Copies as many bytes as the inflated stream has, filter bytes included, so its time can be set
// directly against zlib_inflate for the same image.
void memcpyInflated(benchmark::State& state, const Bytes& png) {
    Stream s = idatOf(png);
    Bytes in(s.inflated, 1), out(s.inflated);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copy or merge
        // the repeated ones.
        benchmark::ClobberMemory();
    }
}

// The fastest repetition is the figure least disturbed by other work on the machine.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The library stores its own copies of the arguments, so a PNG passed as a temporary is still
// there when the benchmark runs. The "min" line is computed over repetitions and appears only when
// more than one is requested.
template <class... Args> void add(const std::string& name, Args&&... args) {
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Args>(args)...)->ComputeStatistics("min", fastest);
}

// All variants get the same PNG bytes, so the lines of one image can be compared with each other.
// The optional peers are registered only when they were built in.
void registerDecoding(const std::string& name, const Bytes& png) {
    add("Decode/" + name + "/ours", decodeOurs, png);
    add("Decode/" + name + "/libpng", decodeLibpng, png);
#ifdef HAVE_SPNG
    add("Decode/" + name + "/libspng", decodeSpng, png);
#endif
#ifdef HAVE_STB
    add("Decode/" + name + "/stb_image", decodeStb, png);
#endif
    add("Decode/" + name + "/zlib_inflate", inflateOnly, png);
    add("Decode/" + name + "/memcpy", memcpyInflated, png);
}

// ---- frame copy ----

void frameCopyOurs(benchmark::State& state) {
    std::vector<std::uint32_t> src = photoLike(true);
    std::vector<std::uint16_t> frame(W * H);
    // The canvas draws straight into frame through a byte pointer, so the vector must outlive it
    // and must not be resized.
    CanvasGraphics g(reinterpret_cast<unsigned char*>(frame.data()), W, H);
    for (auto _ : state) {
        g.drawRGB(src.data(), 0, W, 0, 0, W, H, false);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    // Throughput is counted in source bytes, 307200 per iteration, not in the 153600 bytes of
    // RGB565 written. The pixman and memcpy versions count the same way, so their rates compare
    // directly.
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void frameCopyPixman(benchmark::State& state) {
    std::vector<std::uint32_t> src = photoLike(true);
    std::vector<std::uint16_t> frame(W * H);
    // pixman keeps a pointer to the pixels it is given and does not free them, so the vectors must
    // stay in place until the images are released. The stride is in bytes: 960 for the source and
    // 480 for the RGB565 frame.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_r5g6b5, W, H, reinterpret_cast<std::uint32_t*>(frame.data()), W * 2);
    for (auto _ : state) {
        // SRC replaces the destination without blending, and the null argument means there is no
        // mask.
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void frameCopyMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> src = photoLike(true), dst(W * H);
    for (auto _ : state) {
        // Moves the 32-bit source as it is, without converting to RGB565, so it writes twice the
        // bytes the other two do.
        std::memcpy(dst.data(), src.data(), W * H * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

// ---- source over ----

std::vector<std::uint32_t> background() {
    std::vector<std::uint32_t> bg = photoLike(false);
    for (auto& p : bg) p |= 0xFF000000u; // an opaque screen
    // Reversing the pixels turns the picture by 180 degrees, so the screen differs from the image
    // blended onto it.
    std::reverse(bg.begin(), bg.end());
    return bg;
}

void overOurs(benchmark::State& state) {
    std::vector<std::uint32_t> src = photoLike(true), bg = background();
    AppImage s(W, H), d(W, H);
    std::copy(src.begin(), src.end(), s.pixels);
    for (auto _ : state) {
        // Blending changes its destination, so the screen is restored before each run; otherwise
        // later iterations would blend onto their own earlier result. The restoring is kept out of
        // the time.
        state.PauseTiming();
        std::copy(bg.begin(), bg.end(), d.pixels);
        state.ResumeTiming();
        d.blend(&s, 0, 0, W, H, 0, 0);
        benchmark::DoNotOptimize(d.pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void overPixman(benchmark::State& state) {
    std::vector<std::uint32_t> src = photoLike(true), bg = background(), dst(W * H);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.data(), W * 4);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(bg.begin(), bg.end(), dst.begin());
        state.ResumeTiming();
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

void overMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> src = photoLike(true), bg = background(), dst(W * H);
    for (auto _ : state) {
        // The copy below overwrites all of dst, so the result does not need this restoring. It
        // gives the baseline the same preparation and the same timer pauses as the two blending
        // benchmarks.
        state.PauseTiming();
        std::copy(bg.begin(), bg.end(), dst.begin());
        state.ResumeTiming();
        std::memcpy(dst.data(), src.data(), W * H * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * W * H * 4);
}

// ---- paired runs ----
// On a busy machine the figures of separate benchmarks drift with the load. A paired benchmark
// runs ours and the peer alternately, one operation each, and reports the fastest single run of
// each and their ratio (ours / peer): both meet the same load.
template <class A, class B> void paired(benchmark::State& state, A ours, B peer) {
    using Clock = std::chrono::steady_clock;
    // Start values far above any real run, so the first measurement always replaces them.
    double bestA = 1e30, bestB = 1e30;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours();
        // One clock reading ends our run and starts the peer's, so nothing lies between the two.
        auto t1 = Clock::now();
        peer();
        auto t2 = Clock::now();
        bestA = std::min(bestA, std::chrono::duration<double, std::micro>(t1 - t0).count());
        bestB = std::min(bestB, std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    state.counters["ours_us"] = bestA;
    state.counters["peer_us"] = bestB;
    // Below 1 means ours was faster: 50 us against 100 us gives 0.5. The time the library itself
    // reports for this benchmark covers both sides together.
    state.counters["ratio"] = bestA / bestB;
}

// Holds one image and what its paired runs need. Members are initialised in the order they are
// declared, and inflated takes its size from stream, so these two must not change places.
struct DecodeOps {
    Bytes png;
    Stream stream;
    Bytes inflated;
    explicit DecodeOps(const Bytes& p) : png(p), stream(idatOf(p)), inflated(stream.inflated) {}
    void ours() {
        std::uint16_t* px = nullptr;
        std::uint8_t* al = nullptr;
        std::int32_t w, h;
        bool tr;
        GnoImage::png2native(png.data(), static_cast<std::int32_t>(png.size()), &px, &al, &w, &h, &tr);
        benchmark::DoNotOptimize(px);
        deleteArrFunc(px);
        deleteArrFunc(al);
    }
    void inflate() {
        // Reset for each run, since uncompress overwrites it. The output buffer is reused, so this
        // side pays for no allocation of its own.
        uLongf n = inflated.size();
        uncompress(inflated.data(), &n, stream.idat.data(), stream.idat.size());
        benchmark::DoNotOptimize(inflated.data());
    }
    void libpng() {
        // Fresh buffers every run, as a program decoding one image pays for them.
        Bytes out;
        std::vector<png_bytep> rows;
        libpngDecode(png, out, rows);
    }
};

void registerPairedDecoding(const std::string& name, const Bytes& png) {
    // The benchmarks run long after this function has returned. Each lambda holds a copy of the
    // shared pointer, which keeps the one DecodeOps alive for both.
    auto ops = std::make_shared<DecodeOps>(png);
    // Registered directly and not through add, because paired already keeps the fastest run
    // itself.
    benchmark::RegisterBenchmark(("Paired/Decode/" + name + "/ours_vs_zlib_inflate").c_str(),
                                 [ops](benchmark::State& s) {
                                     paired(
                                         s, [&] { ops->ours(); }, [&] { ops->inflate(); });
                                 });
    benchmark::RegisterBenchmark(("Paired/Decode/" + name + "/ours_vs_libpng").c_str(), [ops](benchmark::State& s) {
        paired(
            s, [&] { ops->ours(); }, [&] { ops->libpng(); });
    });
}

void pairedFrameCopy(benchmark::State& state) {
    std::vector<std::uint32_t> src = photoLike(true);
    // Each side writes its own frame, so the results can be compared after the loop.
    std::vector<std::uint16_t> a(W * H), b(W * H);
    CanvasGraphics g(reinterpret_cast<unsigned char*>(a.data()), W, H);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_r5g6b5, W, H, reinterpret_cast<std::uint32_t*>(b.data()), W * 2);
    paired(
        state,
        [&] {
            g.drawRGB(src.data(), 0, W, 0, 0, W, H, false);
            benchmark::ClobberMemory();
        },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
            benchmark::ClobberMemory();
        });
    // Each run draws the same picture, so one comparison at the end is enough, and it costs no
    // measured time. Any differing pixel marks the benchmark as failed in the report, so both
    // conversions to RGB565 must agree exactly.
    if (a != b) state.SkipWithError("the two frames differ");
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void pairedOver(benchmark::State& state) {
    // Each side blends onto its own fresh copy of the screen, refreshed outside the timed runs
    // by alternating between two destinations.
    std::vector<std::uint32_t> src = photoLike(true), bg = background(), pd(W * H);
    AppImage s(W, H), d(W, H);
    std::copy(src.begin(), src.end(), s.pixels);
    pixman_image_t* ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* pdst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pd.data(), W * 4);
    using Clock = std::chrono::steady_clock;
    // The loop of paired is written out here because both destinations must be restored before the
    // clock starts, and paired has no place for such a step.
    double bestA = 1e30, bestB = 1e30;
    for (auto _ : state) {
        // Both screens are restored before the first clock reading, so neither copy falls into a
        // measured span.
        std::copy(bg.begin(), bg.end(), d.pixels);
        std::copy(bg.begin(), bg.end(), pd.begin());
        auto t0 = Clock::now();
        d.blend(&s, 0, 0, W, H, 0, 0);
        // Placed before the clock is read, so the compiler has to finish the blend's writes inside
        // the measured span.
        benchmark::ClobberMemory();
        auto t1 = Clock::now();
        pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pdst, 0, 0, 0, 0, 0, 0, W, H);
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        bestA = std::min(bestA, std::chrono::duration<double, std::micro>(t1 - t0).count());
        bestB = std::min(bestB, std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    state.counters["ours_us"] = bestA;
    state.counters["peer_us"] = bestB;
    state.counters["ratio"] = bestA / bestB;
    // (pixman divides by 255 with rounding, the toolkit shifts by 8: the pixels differ slightly.)
    pixman_image_unref(ps);
    pixman_image_unref(pdst);
}

} // namespace

int main(int argc, char** argv) {
    Bytes photo = encodePhoto();
    // --dump-photo=FILE writes the generated photo-like PNG, to look at or to decode elsewhere.
    for (int i = 1; i < argc; i++) {
        // 13 is the length of the option's text, so argv[i] + 13 is the file name:
        // "--dump-photo=a.png" gives "a.png". The program then ends without running a benchmark.
        if (std::strncmp(argv[i], "--dump-photo=", 13) == 0) {
            std::ofstream(argv[i] + 13, std::ios::binary)
                .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
            return 0;
        }
    }
    registerDecoding("photo240x320", photo);
    registerPairedDecoding("photo240x320", photo);
    std::error_code ec;
    std::vector<std::string> res;
    // With an error code passed in, a missing Res folder makes the loop run zero times instead of
    // throwing, and only the photo is measured.
    for (const auto& e : std::filesystem::directory_iterator(std::string(PARLOMAT_SOURCE_DIR) + "/Res", ec)) {
        if (e.path().extension() == ".png") res.push_back(e.path().string());
    }
    // Directories are listed in no fixed order; sorting keeps the benchmarks in the same order on
    // each machine.
    std::sort(res.begin(), res.end());
    for (const std::string& path : res) {
        // The name is the file's name without its extension, so logo.png in Res would appear as
        // Decode/Res/logo/ours and so on.
        registerDecoding("Res/" + std::filesystem::path(path).stem().string(), readFile(path));
        registerPairedDecoding("Res/" + std::filesystem::path(path).stem().string(), readFile(path));
    }
    add("FrameCopy/drawRGB_to_rgb565/ours", frameCopyOurs);
    add("FrameCopy/drawRGB_to_rgb565/pixman_src", frameCopyPixman);
    add("FrameCopy/drawRGB_to_rgb565/memcpy", frameCopyMemcpy);
    add("Over/premultiplied_240x320/ours", overOurs);
    add("Over/premultiplied_240x320/pixman_over", overPixman);
    add("Over/premultiplied_240x320/memcpy", overMemcpy);
    benchmark::RegisterBenchmark("Paired/FrameCopy/ours_vs_pixman_src", pairedFrameCopy);
    benchmark::RegisterBenchmark("Paired/Over/ours_vs_pixman_over", pairedOver);
    // Takes the library's own options, such as the filter and the repetitions, out of the
    // arguments. Everything has been registered by now, so the filter can choose from the full
    // list.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
