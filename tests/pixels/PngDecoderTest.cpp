// The PNG decoder on hand-made files: every supported colour type and depth under every row
// filter (against libpng), palettes and tRNS, chunk handling, damaged data and the size bound.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <zlib.h>

#include "PngFiles.h"
#include "fmk/ByteArrayInputStream.h"
#include "fmk/GnoArray.h"
#include "fmk/GnoImage.h"

using namespace pngtest;

namespace {

// The reverse of the decoder's filters, used to store rows with a chosen filter.
Bytes filterRows(const Bytes& raw, std::size_t rowBytes, std::size_t bpp, int filterOf(int y)) {
    // A caller passes raw pixel bytes with no filter bytes, in whole rows; the division below
    // drops a partial row at the end, and rowBytes must not be zero.
    Bytes out;
    std::size_t h = raw.size() / rowBytes;
    for (std::size_t y = 0; y < h; y++) {
        // Predictions are taken from the unfiltered bytes, never from what was already written to
        // out, because the decoder undoes a row from neighbours it has already restored.
        const unsigned char* cur = raw.data() + y * rowBytes;
        const unsigned char* prev = y > 0 ? cur - rowBytes : nullptr;
        int f = filterOf(static_cast<int>(y));
        // The filter number goes in front of its row, so out grows by rowBytes + 1 bytes per row.
        out.push_back(static_cast<unsigned char>(f));
        for (std::size_t i = 0; i < rowBytes; i++) {
            // a is the same byte one pixel to the left, b the byte above, c the one above and to
            // the left. Neighbours outside the image count as zero, so on row 0 filter 2 stores
            // the bytes unchanged.
            int a = i >= bpp ? cur[i - bpp] : 0;
            int b = prev ? prev[i] : 0;
            int c = prev && i >= bpp ? prev[i - bpp] : 0;
            int pred = 0;
            switch (f) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            // The sum is formed in int and must not wrap at eight bits: 200 and 100 give 150,
            // where a byte sum would give 22.
            case 3: pred = (a + b) >> 1; break;
            case 4: {
                // Paeth picks the neighbour nearest to a + b - c. With a = 10, b = 20, c = 15 the
                // estimate is 15, the distances are 5, 5 and 0, and c is taken.
                int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // The order of the comparisons is part of the format: ties go to a first, then to
                // b. Any other order would choose a different predictor than the decoder does.
                pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
            }
            // The difference wraps modulo 256, as the decoder's addition does: 3 with prediction 5
            // is stored as 254, and 254 + 5 comes back to 3.
            out.push_back(static_cast<unsigned char>(cur[i] - pred));
        }
    }
    return out;
}

void expectSame(const Decoded& got, const Decoded& want, const std::string& what) {
    // The reference is checked first, so that a test file which the reference itself rejects is
    // not reported as a fault of the decoder under test.
    ASSERT_TRUE(want.ok) << what;
    ASSERT_TRUE(got.ok) << what;
    // Sizes are compared before the loop, which indexes got by the length of want. An ASSERT here
    // leaves only this helper; the calling test carries on.
    ASSERT_EQ(got.w, want.w) << what;
    ASSERT_EQ(got.h, want.h) << what;
    EXPECT_EQ(got.transparent, want.transparent) << what;
    for (std::size_t i = 0; i < want.rgb565.size(); i++) {
        ASSERT_EQ(got.rgb565[i], want.rgb565[i]) << what << " pixel " << i;
        ASSERT_EQ(got.alpha[i], want.alpha[i]) << what << " alpha " << i;
    }
}

Bytes palette(int entries) {
    Bytes p;
    // The products wrap at 256: entry 7 is (3, 178, 38), since 7 * 37 = 259. As 37 is odd, the
    // first component differs between any two of up to 256 entries.
    for (int i = 0; i < entries; i++) {
        p.push_back(static_cast<unsigned char>(i * 37));
        p.push_back(static_cast<unsigned char>(255 - i * 11));
        p.push_back(static_cast<unsigned char>(i * 5 + 3));
    }
    return p;
}

GnoImage* decodeImage(const Bytes& data) {
    // GnoImage takes its input as an array from newArr, so the test bytes are copied into one and
    // released with the matching deleteArrFunc.
    signed char* bytes = newArr<signed char>(static_cast<std::int32_t>(data.size()));
    std::memcpy(bytes, data.data(), data.size());
    GnoImage* img = GnoImage::createImage(bytes, 0, static_cast<std::int32_t>(data.size()));
    // The input goes away before the image is looked at, so the checks also rely on the image
    // holding its own pixels. The caller deletes the image.
    deleteArrFunc(bytes);
    return img;
}

// Refused data gives -1 and the decoder's reason; a part of the expected sentence is checked.
void expectRefused(const Bytes& data, const char* why, const std::string& what) {
    Decoded d = decodeWithGno(data);
    EXPECT_FALSE(d.ok) << what;
    // find looks for a fragment, so the wording around it may change without breaking the tests;
    // the full reason is printed on a mismatch.
    EXPECT_NE(d.failure.find(why), std::string::npos) << what << ": " << d.failure;
}

} // namespace

TEST(PngDecoder, EveryTypeDepthAndFilterMatchesLibpng) {
    // These are the fifteen pairs of colour type and depth that PNG permits. samples is the number
    // of values per pixel, from which the row size and filter distance follow.
    struct Format {
        int colourType, depth, samples;
    } formats[] = {{0, 1, 1}, {0, 2, 1}, {0, 4, 1}, {0, 8, 1}, {0, 16, 1}, {2, 8, 3}, {2, 16, 3}, {3, 1, 1},
                   {3, 2, 1}, {3, 4, 1}, {3, 8, 1}, {4, 8, 2}, {4, 16, 2}, {6, 8, 4}, {6, 16, 4}};
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(99);
    const std::uint32_t w = 13, h = 7; // odd sizes: partly used last bytes of sub-byte rows
    for (const Format& f : formats) {
        // Bits are rounded up to whole bytes: 13 pixels of depth 1 need (13 + 7) / 8 = 2 bytes,
        // and of depth 4 (52 + 7) / 8 = 7.
        std::size_t rowBytes = (w * f.samples * f.depth + 7) / 8;
        // Filters work on whole bytes, so depths below 8 use a distance of 1, where depth / 8
        // alone would give 0. RGBA of depth 16 gives 2 * 4 = 8.
        std::size_t bpp = std::max(1, f.depth / 8) * f.samples;
        Bytes raw(rowBytes * h);
        // Smooth content with noise, so that every predictor actually matters.
        for (std::size_t i = 0; i < raw.size(); i++) raw[i] = static_cast<unsigned char>(i * 3 + rng() % 16);
        // Only depth 8 can name an index beyond the 200 entries supplied below; for smaller depths
        // the palette has 1 << depth entries and covers each possible index.
        if (f.colourType == 3 && f.depth == 8) {
            for (auto& b : raw) b %= 200; // indices inside the palette
        }
        std::vector<Extra> extras;
        if (f.colourType == 3) {
            int entries = 1 << f.depth;
            extras.push_back({"PLTE", palette(std::min(entries, 200))});
            // The values mix clear, partial and opaque. Depth 1 has two palette entries and so
            // keeps just 0 and 128; at depths 4 and 8 most entries have no tRNS value.
            Bytes trns = {0, 128, 255, 7};
            trns.resize(std::min<std::size_t>(trns.size(), entries)); // libpng drops a longer one
            extras.push_back({"tRNS", trns});
        }
        // Lambdas without captures convert to the plain function pointer filterRows takes. The
        // last one mixes filters within an image: rows 0 to 6 get 0, 3, 1, 4, 2, 0, 3.
        static int (*const filters[])(int) = {
            [](int) { return 0; }, [](int) { return 1; }, [](int) { return 2; },
            [](int) { return 3; }, [](int) { return 4; }, [](int y) { return (y * 3) % 5; },
        };
        // Filled by filter set 0, which must therefore run first; later sets store the same pixels
        // and must decode to the same result.
        Decoded plain;
        for (int k = 0; k < 6; k++) {
            Bytes png = file(w, h, f.depth, f.colourType, filterRows(raw, rowBytes, bpp, filters[k]), extras);
            std::string what = "type " + std::to_string(f.colourType) + " depth " + std::to_string(f.depth) +
                               " filter set " + std::to_string(k);
            Decoded got = decodeWithGno(png);
            expectSame(got, decodeWithLibpng(png), what);
            if (k == 0)
                plain = got;
            else
                expectSame(got, plain, what + " against the unfiltered rows");
        }
    }
}

TEST(PngDecoder, FiltersOfFourBytePixelsAreExactOnRandomRows) {
    // Rows of 4-byte pixels take the vectorised Sub, Average and Paeth. Each channel's bytes are
    // filtered only against bytes of the same channel, so rotating the channels of every pixel
    // commutes with the filters: four rotations bring every byte once into the alpha plane,
    // which keeps all eight bits. Random bytes (not smooth ones) reach every Paeth choice.
    std::mt19937 rng(2024);
    // Four pixels are 16 bytes, so 3, 4 and 5 lie around that size, and 17 and 61 leave one pixel
    // over. Width 1 has no left neighbour at all.
    for (std::uint32_t w : {1u, 3u, 4u, 5u, 17u, 61u}) {
        const std::uint32_t h = 24;
        const std::size_t rowBytes = 4 * w;
        Bytes raw(rowBytes * h);
        for (auto& b : raw) b = static_cast<unsigned char>(rng());
        std::vector<int> rowFilter(h);
        for (auto& f : rowFilter) f = static_cast<int>(rng() % 5);
        // The lambda below may not capture if it is to become a function pointer, so it reaches
        // the filter list through this static. It is set anew for each width because rowFilter
        // lives for one pass of the loop.
        static std::vector<int>* filtersOf;
        filtersOf = &rowFilter;
        for (int rot = 0; rot < 4; rot++) {
            Bytes turned(raw.size());
            // Each byte moves rot places within its own pixel: with rot = 3, byte 6 (channel 2 of
            // pixel 1) goes to 4 + (2 + 3) % 4 = 5.
            for (std::size_t i = 0; i < raw.size(); i++) turned[i - i % 4 + (i % 4 + rot) % 4] = raw[i];
            // Filtering happens after the rotation, with the same filter per row in all four
            // turns, so only the channel positions differ between them.
            Bytes rows = filterRows(turned, rowBytes, 4, [](int y) { return (*filtersOf)[y]; });
            Bytes png = file(w, h, 8, 6, rows);
            Decoded d = decodeWithGno(png);
            ASSERT_TRUE(d.ok);
            for (std::size_t p = 0; p < std::size_t(w) * h; p++) {
                const unsigned char* q = &turned[4 * p];
                ASSERT_EQ(d.alpha[p], q[3]) << "width " << w << " pixel " << p << " rotation " << rot;
                std::uint32_t rgb = std::uint32_t(q[0]) << 16 | std::uint32_t(q[1]) << 8 | q[2];
                // Colour can be compared only after reduction to RGB565; the exact check of a byte
                // is the alpha one above, in the turn that puts it there.
                ASSERT_EQ(d.rgb565[p], GnoImage::toRgb565(rgb)) << "width " << w << " pixel " << p;
            }
        }
    }
    // Three-byte pixels: the same random rows as RGB against the unfiltered rows (RGB565 keeps
    // the high bits; an error in low bits carries into later bytes of the chain).
    for (std::uint32_t w : {1u, 5u, 6u, 11u, 61u}) {
        const std::uint32_t h = 24;
        const std::size_t rowBytes = 3 * w;
        Bytes raw(rowBytes * h);
        for (auto& b : raw) b = static_cast<unsigned char>(rng());
        // Filter 0 is left out because it stores the bytes as they are. Each of the others is used
        // for a whole image, the first row included, where the row above counts as zeros.
        for (int f = 1; f <= 4; f++) {
            static int filter;
            filter = f;
            Bytes rows = filterRows(raw, rowBytes, 3, [](int) { return filter; });
            Decoded d = decodeWithGno(file(w, h, 8, 2, rows));
            ASSERT_TRUE(d.ok);
            for (std::size_t p = 0; p < std::size_t(w) * h; p++) {
                const unsigned char* q = &raw[3 * p];
                std::uint32_t rgb = std::uint32_t(q[0]) << 16 | std::uint32_t(q[1]) << 8 | q[2];
                ASSERT_EQ(d.rgb565[p], GnoImage::toRgb565(rgb)) << "filter " << f << " width " << w << " pixel " << p;
            }
        }
    }
}

TEST(PngDecoder, DocumentedPixels) {
    // The leading 0 in the data is the row's filter byte; the pixel is FF 80 40.
    GnoImage* rgb = decodeImage(file(1, 1, 8, 2, Bytes{0, 0xFF, 0x80, 0x40}));
    ASSERT_EQ(rgb->getWidth(), 1);
    // Five, six and five high bits remain: 0xFF gives 31, 0x80 gives 32 and 0x40 gives 8, and 31
    // << 11 | 32 << 5 | 8 is 0xFC08.
    EXPECT_EQ(rgb->pixels[0], 0xFC08);
    EXPECT_FALSE(rgb->isTransparent());
    EXPECT_EQ(rgb->alpha, nullptr);
    std::int32_t argb = 0;
    rgb->getRGB(&argb, 0, 1, 0, 0, 1, 1);
    // Expansion shifts the bits back and leaves the low ones zero, so red returns as F8 and not
    // FF. Without an alpha plane the top byte is FF.
    EXPECT_EQ(static_cast<std::uint32_t>(argb), 0xFFF88040u);
    delete rgb;

    GnoImage* rgba = decodeImage(file(1, 1, 8, 6, Bytes{0, 10, 20, 30, 128}));
    // 10, 20 and 30 shrink to 1, 5 and 3, which getRGB below returns as 08, 14 and 18 in hex,
    // while the alpha of 128 survives exactly.
    EXPECT_EQ(rgba->pixels[0], 0x08A3);
    EXPECT_TRUE(rgba->isTransparent());
    EXPECT_EQ(rgba->alpha[0], 128);
    rgba->getRGB(&argb, 0, 1, 0, 0, 1, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(argb), 0x80081418u);
    delete rgba;

    // An opaque RGBA image keeps its alpha plane.
    GnoImage* full = decodeImage(file(1, 1, 8, 6, Bytes{0, 1, 2, 3, 255}));
    EXPECT_TRUE(full->isTransparent());
    ASSERT_NE(full->alpha, nullptr);
    delete full;

    Bytes bw = {0, 0, 0, 255, 255, 255};
    // Pixels are packed from the highest bit down: 0x40 is binary 01000000, so the first pixel has
    // index 0 and the second index 1.
    GnoImage* idx = decodeImage(file(2, 1, 1, 3, Bytes{0, 0x40}, {{"PLTE", bw}}));
    ASSERT_EQ(idx->getWidth(), 2);
    EXPECT_EQ(idx->pixels[0], 0x0000);
    EXPECT_EQ(idx->pixels[1], 0xFFFF);
    EXPECT_FALSE(idx->isTransparent());
    EXPECT_EQ(idx->alpha, nullptr);
    delete idx;

    GnoImage* tr = decodeImage(file(2, 1, 1, 3, Bytes{0, 0x40}, {{"PLTE", bw}, {"tRNS", Bytes{0}}}));
    EXPECT_TRUE(tr->isTransparent());
    ASSERT_NE(tr->alpha, nullptr);
    EXPECT_EQ(tr->alpha[0], 0);
    EXPECT_EQ(tr->alpha[1], 255); // tRNS shorter than the palette: the rest is opaque
    delete tr;

    // A tRNS of only opaque values does not make the image transparent.
    GnoImage* op = decodeImage(file(2, 1, 1, 3, Bytes{0, 0x40}, {{"PLTE", bw}, {"tRNS", Bytes{255, 255}}}));
    // Here the values decide, unlike the RGBA image above, whose alpha plane stays although its
    // one pixel is opaque.
    EXPECT_FALSE(op->isTransparent());
    EXPECT_EQ(op->alpha, nullptr);
    delete op;
}

TEST(PngDecoder, PaletteIndicesPastThePaletteStayInsideTheTable) {
    // Two palette entries, indices 0, 1, 2 and 255: the last two get opaque black.
    Bytes pal = {255, 0, 0, 0, 0, 255};
    Decoded d = decodeWithGno(file(4, 1, 8, 3, Bytes{0, 0, 1, 2, 255}, {{"PLTE", pal}, {"tRNS", Bytes{10, 20, 30}}}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rgb565[0], 0xF800);
    EXPECT_EQ(d.rgb565[1], 0x001F);
    EXPECT_EQ(d.rgb565[2], 0x0000);
    EXPECT_EQ(d.rgb565[3], 0x0000);
    EXPECT_EQ(d.alpha[0], 10);
    EXPECT_EQ(d.alpha[1], 20);
    EXPECT_EQ(d.alpha[2], 255); // the tRNS byte past the palette is not used
    EXPECT_EQ(d.alpha[3], 255);
}

TEST(PngDecoder, ChunkWalk) {
    // Two IDAT chunks with another chunk between them are concatenated before inflation.
    Bytes rows = {0, 1, 2, 3, 0, 4, 5, 6};
    Bytes z = deflate(rows);
    Bytes split = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(split, "IHDR", ihdr(1, 2, 8, 2));
    // The cut falls after the two-byte zlib header and inside the compressed data, so neither part
    // can be inflated alone.
    chunk(split, "IDAT", Bytes(z.begin(), z.begin() + 5));
    chunk(split, "tEXt", Bytes{'a', 0, 'b'});
    chunk(split, "IDAT", Bytes(z.begin() + 5, z.end()));
    chunk(split, "IEND", {});
    Decoded d = decodeWithGno(split);
    expectSame(d, decodeWithGno(file(1, 2, 8, 2, rows)), "split IDAT");
    // libpng wants the IDAT chunks adjacent.
    Bytes adjacent = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(adjacent, "IHDR", ihdr(1, 2, 8, 2));
    chunk(adjacent, "IDAT", Bytes(z.begin(), z.begin() + 5));
    chunk(adjacent, "IDAT", Bytes(z.begin() + 5, z.end()));
    chunk(adjacent, "IEND", {});
    expectSame(d, decodeWithLibpng(adjacent), "split IDAT against libpng");

    // Chunks after IEND are not read; an IHDR of the wrong length is skipped.
    Bytes afterEnd = file(1, 2, 8, 2, rows);
    chunk(afterEnd, "IDAT", Bytes{1, 2, 3});
    expectSame(decodeWithGno(afterEnd), d, "chunk after IEND");

    Bytes badHeader = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A valid IHDR holds 13 bytes. The image data that follows is sound, so the missing header is
    // the reason for the refusal.
    chunk(badHeader, "IHDR", Bytes(12, 1));
    chunk(badHeader, "IDAT", z);
    expectRefused(badHeader, "No IHDR", "IHDR of 12 bytes"); // no usable header
}

TEST(PngDecoder, RefusedData) {
    Bytes good = file(1, 1, 8, 2, Bytes{0, 1, 2, 3});
    // The unaltered file must decode, or the refusals below would prove nothing about the
    // alterations made to it.
    ASSERT_TRUE(decodeWithGno(good).ok);
    expectRefused(Bytes(good.begin(), good.begin() + 8), "too short", "8 bytes");
    expectRefused(Bytes(), "too short", "no data");
    for (int i = 0; i < 8; i++) {
        Bytes bad = good;
        bad[i] ^= 0x20;
        expectRefused(bad, "signature", "signature byte " + std::to_string(i));
    }

    // 64 bytes cover a 4 x 4 truecolour image, which needs 4 * (1 + 12) = 52, so those cases do
    // not run short of data.
    Bytes z = deflate(Bytes(64, 0));
    auto withHeader = [&](std::uint32_t w, std::uint32_t h, int depth, int type, int interlace, bool idat = true) {
        Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        chunk(out, "IHDR", ihdr(w, h, depth, type, interlace));
        // Indexed images get a palette here, so that depth 16 is refused for its depth and not for
        // a missing PLTE.
        if (type == 3) chunk(out, "PLTE", Bytes(6, 9));
        if (idat) chunk(out, "IDAT", z);
        chunk(out, "IEND", {});
        return out;
    };
    const char* const TYPE_DEPTH = "colour type and bit depth";
    const char* const TOO_MANY = "more pixels than an array holds";
    // The bound is tight: 4096 x 4096 is 16,777,216, one pixel too many. 65536 x 65536 is 2^32,
    // which would wrap to 0 in 32 bits and slip under the bound if multiplied there.
    struct Case {
        const char* what;
        Bytes data;
        const char* why;
    } cases[] = {
        {"interlaced", withHeader(4, 4, 8, 2, 1), "Interlaced"},
        {"no image data", withHeader(4, 4, 8, 2, 0, false), "No IDAT"},
        {"colour type 1", withHeader(4, 4, 8, 1, 0), TYPE_DEPTH},
        {"colour type 7", withHeader(4, 4, 8, 7, 0), TYPE_DEPTH},
        {"truecolour depth 4", withHeader(4, 4, 4, 2, 0), TYPE_DEPTH},
        {"palette depth 16", withHeader(4, 4, 16, 3, 0), TYPE_DEPTH},
        {"alpha depth 1", withHeader(4, 4, 1, 6, 0), TYPE_DEPTH},
        {"grey depth 3", withHeader(4, 4, 3, 0, 0), TYPE_DEPTH},
        {"width 0", withHeader(0, 4, 8, 2, 0), "zero pixels"},
        {"height 0", withHeader(4, 0, 8, 2, 0), "zero pixels"},
        // The size bound: no more pixels than an array holds (16,777,215), no overflowing sizes.
        {"4096 x 4097", withHeader(4096, 4097, 8, 6, 0), TOO_MANY},
        {"4096 x 4096", withHeader(4096, 4096, 1, 0, 0), TOO_MANY},
        {"65536 x 65536", withHeader(0x10000, 0x10000, 16, 6, 0), TOO_MANY},
        {"width 2^32 - 1", withHeader(0xFFFFFFFF, 1, 16, 6, 0), TOO_MANY},
        {"height 2^32 - 1", withHeader(1, 0xFFFFFFFF, 8, 2, 0), TOO_MANY},
        {"width 2^31", withHeader(0x80000000u, 1, 8, 0, 0), TOO_MANY},
        {"rows of 2^30 bytes", withHeader(0x8000000, 2, 16, 6, 0), TOO_MANY},
    };
    for (const Case& c : cases) expectRefused(c.data, c.why, c.what);

    // Built by hand because withHeader adds a palette to colour type 3.
    Bytes palMissing = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(palMissing, "IHDR", ihdr(4, 4, 8, 3));
    chunk(palMissing, "IDAT", z);
    expectRefused(palMissing, "no PLTE", "indexed without a palette");

    // A chunk whose data would run past the end ends the walk: here it hides the image data.
    Bytes cut = withHeader(4, 4, 8, 2, 0, false);
    // An IEND chunk takes 12 bytes: four each for length, type and checksum, and no data.
    cut.resize(cut.size() - 12); // drop IEND
    // Read as a signed 32-bit number this length is -16, so a bound check done in signed
    // arithmetic could let it pass or step backwards.
    put32(cut, 0xFFFFFFF0u);
    cut.insert(cut.end(), {'I', 'D', 'A', 'T', 1, 2, 3});
    expectRefused(cut, "No IDAT", "IDAT running past the end");
}

TEST(PngDecoder, LargestImageAtTheBound) {
    // 4096 x 4095 = 16,773,120 pixels of greyscale depth 1: decodable; the missing rows are zero.
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // One row more would make 4096 x 4096, which the previous test expects to be refused.
    chunk(out, "IHDR", ihdr(4096, 4095, 1, 0));
    // One filter byte and 4096 / 8 = 512 bytes of set bits, a single white row. The fill also sets
    // the filter byte, so it is put back to 0 afterwards.
    Bytes row(1 + 512, 0xFF);
    row[0] = 0;
    chunk(out, "IDAT", deflate(row));
    chunk(out, "IEND", {});
    std::uint16_t* px = nullptr;
    std::uint8_t* al = nullptr;
    std::int32_t w = 0, h = 0;
    // Starts as true so that the check for false shows the call really wrote it.
    bool tr = true;
    // Called directly, since the length of the pixel array is checked too. Zero means success, and
    // px then belongs to the caller, who frees it at the end.
    ASSERT_EQ(GnoImage::png2native(out.data(), static_cast<std::int32_t>(out.size()), &px, &al, &w, &h, &tr), 0);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 4095);
    EXPECT_FALSE(tr);
    EXPECT_EQ(al, nullptr);
    EXPECT_EQ(arrLen(px), 4096 * 4095);
    EXPECT_EQ(px[0], 0xFFFF);
    EXPECT_EQ(px[4095], 0xFFFF);
    // Index 4096 is the first pixel of the second row, for which the stream has no data: zeros
    // mean filter 0 and black pixels.
    EXPECT_EQ(px[4096], 0x0000);
    EXPECT_EQ(px[4096 * 4095 - 1], 0x0000);
    deleteArrFunc(px);
}

TEST(PngDecoder, ShortOrDamagedDataDecodesMissingRowsFromZeros) {
    // Stored (uncompressed) deflate blocks, so that cutting the stream cuts rows exactly.
    const std::uint32_t w = 8, h = 16;
    Bytes rows;
    for (std::uint32_t y = 0; y < h; y++) {
        rows.push_back(0);
        for (std::uint32_t x = 0; x < 3 * w; x++) rows.push_back(0xFF);
    }
    // compressBound gives the largest size possible; compress2 then puts the real length in len,
    // and z is trimmed to it. Level 0 asks for storing without compression.
    uLongf len = compressBound(static_cast<uLong>(rows.size()));
    Bytes z(len);
    compress2(z.data(), &len, rows.data(), static_cast<uLong>(rows.size()), 0);
    z.resize(len);

    // Half the stream keeps the early rows, 2 bytes are just the zlib header, and 0 leaves an
    // empty IDAT chunk, which still counts as present and is not refused.
    for (std::size_t keep : {z.size() / 2, std::size_t(2), std::size_t(0)}) {
        Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        chunk(out, "IHDR", ihdr(w, h, 8, 2));
        chunk(out, "IDAT", Bytes(z.begin(), z.begin() + keep));
        chunk(out, "IEND", {});
        Decoded d = decodeWithGno(out);
        ASSERT_TRUE(d.ok) << keep;
        EXPECT_EQ(d.w, 8);
        EXPECT_EQ(d.rgb565[w * h - 1], 0x0000) << keep; // last row from zero bytes
        if (keep > 2) {
            EXPECT_EQ(d.rgb565[0], 0xFFFF);
        }
    }
    // Garbage instead of a zlib stream.
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    chunk(out, "IHDR", ihdr(w, h, 8, 2));
    // The low four bits of a zlib stream's first byte name the method, 8 for deflate. Here they
    // are 5, so inflation fails at once and the image comes out black.
    chunk(out, "IDAT", Bytes(40, 0xA5));
    chunk(out, "IEND", {});
    Decoded d = decodeWithGno(out);
    ASSERT_TRUE(d.ok);
    for (auto p : d.rgb565) ASSERT_EQ(p, 0);
}

TEST(GnoImageTest, CreationAndCopies) {
    // Null input gives a null image, whereas data that cannot be decoded gives an empty image
    // object, as below. The cast picks the overload for arrays.
    EXPECT_EQ(GnoImage::createImage(static_cast<signed char*>(nullptr), 0, 10), nullptr);

    // Decoding at an offset inside a larger array.
    Bytes png = file(2, 1, 8, 2, Bytes{0, 255, 0, 0, 0, 0, 255});
    signed char* bytes = newArr<signed char>(static_cast<std::int32_t>(png.size() + 5));
    std::memcpy(bytes + 5, png.data(), png.size());
    GnoImage* img = GnoImage::createImage(bytes, 5, static_cast<std::int32_t>(png.size()));
    ASSERT_EQ(img->getWidth(), 2);
    EXPECT_EQ(img->pixels[0], 0xF800);
    EXPECT_EQ(img->pixels[1], 0x001F);
    delete img;
    // From offset 0 the signature sits five bytes too late, so the data is refused: no size and no
    // pixels, but still an object to delete.
    GnoImage* notPng = GnoImage::createImage(bytes, 0, static_cast<std::int32_t>(png.size()));
    EXPECT_EQ(notPng->getWidth(), 0);
    EXPECT_EQ(notPng->getHeight(), 0);
    EXPECT_EQ(notPng->pixels, nullptr);
    delete notPng;
    GnoImage* tiny = GnoImage::createImage(bytes, 5, 3);
    EXPECT_EQ(tiny->getWidth(), 0);
    delete tiny;

    // From a stream (which owns its array): all available bytes.
    signed char* streamBytes = newArr<signed char>(arrLen(bytes));
    std::memcpy(streamBytes, bytes, static_cast<std::size_t>(arrLen(bytes)));
    ByteArrayInputStream in(streamBytes, 5, static_cast<std::int32_t>(png.size()));
    GnoImage* fromStream = GnoImage::createImage(&in);
    EXPECT_EQ(fromStream->getWidth(), 2);
    delete fromStream;
    deleteArrFunc(bytes);

    GnoImage* white = GnoImage::createImage(3, 2);
    EXPECT_EQ(white->getWidth(), 3);
    for (int i = 0; i < 6; i++) EXPECT_EQ(white->pixels[i], 0xFFFF);
    EXPECT_FALSE(white->isTransparent());
    delete white;
    // A zero width gives an empty image, not null.
    GnoImage* none = GnoImage::createImage(0, 2);
    EXPECT_EQ(none->getWidth(), 0);
    delete none;

    std::int32_t argb[4] = {static_cast<std::int32_t>(0x80FF8040u), static_cast<std::int32_t>(0xFF000000u), 0x00FFFFFF,
                            static_cast<std::int32_t>(0xFF102030u)};
    GnoImage* rgb = GnoImage::createRGBImage(argb, 2, 2, true);
    EXPECT_TRUE(rgb->isTransparent());
    EXPECT_EQ(rgb->pixels[0], 0xFC08);
    EXPECT_EQ(rgb->alpha[0], 0x80);
    EXPECT_EQ(rgb->alpha[2], 0x00);
    GnoImage* noAlpha = GnoImage::createRGBImage(argb, 2, 2, false);
    EXPECT_FALSE(noAlpha->isTransparent());
    EXPECT_EQ(noAlpha->alpha, nullptr);
    delete noAlpha;

    // The copy must have its own pixel and alpha arrays, since both images are deleted separately.
    GnoImage* copy = GnoImage::createImage(rgb);
    EXPECT_NE(copy->pixels, rgb->pixels);
    EXPECT_EQ(copy->pixels[3], rgb->pixels[3]);
    EXPECT_EQ(copy->alpha[0], 0x80);
    EXPECT_TRUE(copy->isTransparent());

    // getRGB with end coordinates, an offset and a scan length wider than the area.
    std::int32_t out[8];
    // 7 marks the elements getRGB must leave alone.
    for (auto& v : out) v = 7;
    // Offset 1, scan length 3, and the area from (1, 0) up to but not including (2, 2): one column
    // of two pixels, written to out[1] and out[1 + 3].
    copy->getRGB(out, 1, 3, 1, 0, 2, 2);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(static_cast<std::uint32_t>(out[1]), 0xFF000000u);
    EXPECT_EQ(out[2], 7);
    // The mask keeps the five, six and five colour bits that RGB565 stores; 10 20 30 has no lower
    // bits set, so it returns unchanged.
    EXPECT_EQ(static_cast<std::uint32_t>(out[4]), 0xFF102030u & 0xFFF8FCF8u);
    EXPECT_EQ(out[5], 7);
    delete copy;

    rgb->setAlpha(0x1234);
    // Only the low byte of the argument is kept.
    EXPECT_EQ(rgb->globalAlpha, 0x34);
    // Two calls must return the same graphics object.
    EXPECT_EQ(rgb->getGraphics(), rgb->getGraphics());
    // The overload for a region and the one for a resource name both return null, even with a
    // valid source image.
    EXPECT_EQ(GnoImage::createImage(rgb, 0, 0, 1, 1, 0), nullptr);
    Osp::Base::String name("/Res/x.png");
    EXPECT_EQ(GnoImage::createImage(&name), nullptr);
    delete rgb;
}
