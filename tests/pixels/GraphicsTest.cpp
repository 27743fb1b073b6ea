// Drawing on 16-bit surfaces: the frame copy, fills, clipping and translation, and the drawing
// operations over images.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Osp/Graphics/Bitmap.h"
#include "fmk/CanvasGraphics.h"
#include "fmk/GnoImage.h"
#include "fmk/ImageGraphics.h"

namespace {

// A 240 x 320 frame like the one the host shows, filled with a marker colour.
struct Frame {
    Osp::Graphics::Bitmap bitmap;
    Osp::Graphics::BufferInfo info;
    CanvasGraphics* g = nullptr;
    explicit Frame(std::uint16_t fill = 0x1234, std::int32_t w = 240, std::int32_t h = 320) {
        bitmap.Construct(w, h);
        bitmap.Lock(info);
        std::uint16_t* p = bitmap.GetPixels();
        for (std::int32_t i = 0; i < w * h; i++) p[i] = fill;
        g = new CanvasGraphics(static_cast<unsigned char*>(info.pPixels), w, h);
    }
    ~Frame() {
        delete g;
        bitmap.Unlock();
    }
    std::uint16_t at(std::int32_t x, std::int32_t y) { return bitmap.GetPixels()[y * info.width + x]; }
    std::int32_t count(std::uint16_t v) {
        std::int32_t n = 0;
        for (std::int32_t i = 0; i < info.width * info.height; i++) n += bitmap.GetPixels()[i] == v;
        return n;
    }
};

} // namespace

TEST(Bitmap, ConstructAndLock) {
    Osp::Graphics::Bitmap b;
    Osp::Graphics::BufferInfo info;
    EXPECT_NE(b.Lock(info), Osp::Base::E_SUCCESS);
    EXPECT_EQ(b.Construct(0, 320), Osp::Base::E_INVALID_ARG);
    EXPECT_EQ(b.Construct(240, 320), Osp::Base::E_SUCCESS);
    EXPECT_EQ(b.Construct(240, 320), Osp::Base::E_INVALID_STATE);
    EXPECT_EQ(b.Unlock(), Osp::Base::E_INVALID_STATE);
    ASSERT_EQ(b.Lock(info), Osp::Base::E_SUCCESS);
    EXPECT_EQ(info.width, 240);
    EXPECT_EQ(info.height, 320);
    EXPECT_EQ(info.pitch, 480);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(info.pPixels, b.GetPixels());
    EXPECT_EQ(b.GetPixels()[240 * 320 - 1], 0);
    EXPECT_EQ(b.Unlock(), Osp::Base::E_SUCCESS);
}

TEST(GnoGraphics, SurfaceDefaults) {
    Frame f;
    EXPECT_EQ(f.g->getClipX(), 0);
    EXPECT_EQ(f.g->getClipWidth(), 240);
    EXPECT_EQ(f.g->getClipHeight(), 320);
    EXPECT_EQ(f.g->stride, 480);
    EXPECT_EQ(f.g->getColor(), 0);
    f.g->setColor(0x12, 0x34, 0x56);
    EXPECT_EQ(f.g->getColor(), 0x123456);
    f.g->translate(3, 4);
    f.g->translate(1, -1);
    EXPECT_EQ(f.g->getTranslatedX(), 4);
    EXPECT_EQ(f.g->getTranslatedY(), 3);
}

TEST(GnoGraphics, DrawRgbConvertsAndBlends) {
    struct Case {
        std::uint32_t src;
        std::uint16_t dst;
        bool processAlpha;
        std::uint16_t want;
    } cases[] = {
        {0xFF102030u, 0x1234, false, 0x1106},
        {0x80FFFFFFu, 0x0000, true, 0x8410},  // (128 x 255 + 127 x 0) / 255 = 128 per channel
        {0x80FFFFFFu, 0x0000, false, 0xFFFF}, // without the flag alpha is ignored
        {0x00FFFFFFu, 0xF800, true, 0xF800},
        {0xFF00FF00u, 0xF800, true, 0x07E0}, // an opaque pixel with the flag: stored
        // red (64 x 255) / 255 = 64, blue (191 x 248) / 255 = 185: (64 >> 3) << 11 | 185 >> 3
        {0x40FF0000u, 0x001F, true, (8 << 11) | 23},
    };
    for (const Case& c : cases) {
        Frame f(c.dst);
        f.g->drawRGB(&c.src, 0, 1, 5, 6, 1, 1, c.processAlpha);
        EXPECT_EQ(f.at(5, 6), c.want) << std::hex << c.src;
        EXPECT_EQ(f.at(4, 6), c.dst);
    }
    // Blending happens only when some pixel inside the clipped area is below 255: a half
    // transparent pixel clipped away leaves the rest stored as they are.
    Frame f(0x0000);
    std::uint32_t row[2] = {0x80FFFFFFu, 0xFFFFFFFFu};
    f.g->drawRGB(row, 0, 2, -1, 0, 2, 1, true);
    EXPECT_EQ(f.at(0, 0), 0xFFFF);
}

TEST(GnoGraphics, DrawRgbClipsOnceAndKeepsSourceAlignment) {
    // A 20 x 10 source whose value encodes its own position.
    std::vector<std::uint32_t> src(20 * 10);
    for (std::uint32_t y = 0; y < 10; y++)
        for (std::uint32_t x = 0; x < 20; x++) src[y * 20 + x] = 0xFF000000u | (x << 3) << 16 | (y << 3) << 8;
    auto value = [&](std::uint32_t x, std::uint32_t y) { return GnoImage::toRgb565(src[y * 20 + x]); };

    Frame left;
    left.g->drawRGB(src.data(), 0, 20, -10, 0, 20, 10, false);
    EXPECT_EQ(left.at(0, 0), value(10, 0));
    EXPECT_EQ(left.at(9, 9), value(19, 9));
    EXPECT_EQ(left.at(10, 0), 0x1234);
    EXPECT_EQ(left.count(0x1234), 240 * 320 - 100);

    Frame corner;
    corner.g->drawRGB(src.data(), 0, 20, 230, 315, 20, 10, false);
    EXPECT_EQ(corner.at(230, 315), value(0, 0));
    EXPECT_EQ(corner.at(239, 319), value(9, 4));
    EXPECT_EQ(corner.count(0x1234), 240 * 320 - 50);

    Frame clipped;
    clipped.g->clipRect(10, 10, 20, 20);
    clipped.g->setClip(0, 0, 240, 320); // cannot grow the clip again
    EXPECT_EQ(clipped.g->getClipX(), 10);
    EXPECT_EQ(clipped.g->getClipWidth(), 20);
    EXPECT_EQ(clipped.g->getClipHeight(), 20);
    clipped.g->translate(5, 8);
    clipped.g->drawRGB(src.data(), 21, 20, 0, 0, 19, 9, false); // offset 21: from source (1, 1)
    EXPECT_EQ(clipped.at(10, 10), value(1 + 5, 1 + 2));
    EXPECT_EQ(clipped.at(23, 16), value(19, 9));
    EXPECT_EQ(clipped.count(0x1234), 240 * 320 - 14 * 7);

    Frame outside;
    outside.g->clipRect(10, 10, 20, 20);
    outside.g->drawRGB(src.data(), 0, 20, 100, 100, 20, 10, true);
    outside.g->drawRGB(src.data(), 0, 20, -30, 10, 20, 10, true);
    outside.g->drawRGB(src.data(), 0, 20, 10, 10, 0, 10, true);
    outside.g->drawRGB(src.data(), 0, 20, 0x7FFFFFF0, 10, 20, 10, false);
    EXPECT_EQ(outside.count(0x1234), 240 * 320);

    // The back buffer copy of the canvas: the whole frame, no alpha processing.
    std::vector<std::uint32_t> screen(240 * 320, 0x00FF8040u);
    Frame frame;
    frame.g->drawRGB(screen.data(), 0, 240, 0, 0, 240, 320, false);
    EXPECT_EQ(frame.count(0xFC08), 240 * 320);
}

TEST(GnoGraphics, FrameCopyConvertsEveryWordLikeTheFormula) {
    // The vectorised conversions of the plain path (eight and, with AVX2, sixteen pixels at a
    // time) against the RGB565 formula, on random words (alpha ignored), for the whole-frame run
    // and for clipped rows of widths around both group sizes.
    std::mt19937 rng(31);
    std::vector<std::uint32_t> src(240 * 320);
    for (auto& v : src) v = rng();
    Frame whole;
    whole.g->drawRGB(reinterpret_cast<const std::int32_t*>(src.data()), 0, 240, 0, 0, 240, 320, false);
    for (std::int32_t i = 0; i < 240 * 320; i++) {
        ASSERT_EQ(whole.at(i % 240, i / 240), GnoImage::toRgb565(src[i])) << i;
    }

    for (std::int32_t w : {1, 7, 8, 9, 15, 16, 17, 24, 31, 239}) {
        Frame part;
        part.g->drawRGB(reinterpret_cast<const std::int32_t*>(src.data()), 3, 240, 1, 2, w, 5, false);
        for (std::int32_t y = 0; y < 5; y++)
            for (std::int32_t x = 0; x < w; x++)
                ASSERT_EQ(part.at(1 + x, 2 + y), GnoImage::toRgb565(src[3 + y * 240 + x])) << w << " " << x;
        EXPECT_EQ(part.count(0x1234), 240 * 320 - 5 * w);
    }
}

TEST(GnoGraphics, FillRect) {
    Frame f;
    f.g->setColor(0x80FF00);
    f.g->fillRect(0, 0, 240, 320);
    EXPECT_EQ(f.count(0x87E0), 240 * 320);

    struct Case {
        std::int32_t x, y, w, h;
        std::int32_t painted;
    } cases[] = {{-5, -5, 10, 10, 25}, {235, 315, 100, 100, 25}, {10, 10, 0, 5, 0},
                 {10, 10, -3, 5, 0},   {300, 0, 10, 10, 0},      {-0x7FFFFFFF, 0, 0x7FFFFFFF, 1, 0}};
    for (const Case& c : cases) {
        Frame g;
        g.g->setColor(0xFFFFFF);
        g.g->fillRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(g.count(0xFFFF), c.painted) << c.x << "," << c.y;
    }
    Frame t;
    t.g->setColor(static_cast<std::int32_t>(0xAA0000FFu)); // the top byte is ignored
    t.g->clipRect(0, 0, 20, 20);
    t.g->translate(15, 15);
    t.g->fillRect(0, 0, 10, 10);
    EXPECT_EQ(t.at(15, 15), 0x001F);
    EXPECT_EQ(t.count(0x001F), 25);
}

TEST(GnoGraphics, LinesRectanglesAndArcsStayInsideTheClip) {
    Frame f(0x0000, 40, 30);
    f.g->setColor(0xFFFFFF);
    f.g->drawLine(2, 3, 12, 3);
    EXPECT_EQ(f.count(0xFFFF), 11);
    f.g->drawLine(0, 0, 5, 5);
    EXPECT_EQ(f.at(3, 3), 0xFFFF);
    EXPECT_EQ(f.at(5, 5), 0xFFFF);

    Frame r(0x0000, 40, 30);
    r.g->setColor(0xFFFFFF);
    r.g->drawRect(1, 1, 4, 3); // right and bottom edges at x + w and y + h
    EXPECT_EQ(r.at(5, 4), 0xFFFF);
    EXPECT_EQ(r.at(1, 1), 0xFFFF);
    EXPECT_EQ(r.at(3, 2), 0x0000);
    EXPECT_EQ(r.count(0xFFFF), 2 * 5 + 2 * 2);
    r.g->fillRoundRect(10, 10, 3, 3, 2, 2);
    EXPECT_EQ(r.count(0xFFFF), 14 + 9);

    Frame a(0x0000, 40, 30);
    a.g->setColor(0xFFFFFF);
    a.g->clipRect(0, 0, 20, 30);
    a.g->fillArc(-10, 0, 40, 30, 0, 360);
    a.g->drawArc(0, 0, 40, 30, 0, 360);
    for (std::int32_t y = 0; y < 30; y++)
        for (std::int32_t x = 20; x < 40; x++) ASSERT_EQ(a.at(x, y), 0x0000);
    EXPECT_EQ(a.at(10, 15), 0xFFFF); // the centre of the filled ellipse
    EXPECT_EQ(a.at(0, 0), 0x0000);   // a corner of the bounding boxes, outside both ellipses
}

TEST(GnoGraphics, DrawImageAndRegionTransforms) {
    // A 3 x 2 image with distinct pixels 1..6.
    std::int32_t argb[6];
    for (int i = 0; i < 6; i++)
        argb[i] = static_cast<std::int32_t>(0xFF000000u | static_cast<std::uint32_t>(i + 1) << 3);
    GnoImage* img = GnoImage::createRGBImage(argb, 3, 2, false);
    auto p = [&](int i) { return img->pixels[i]; };
    struct Case {
        std::int32_t transform, w, h;
        std::vector<int> order; // source index of each destination pixel, row by row
    } cases[] = {
        {0, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {1, 3, 2, {3, 4, 5, 0, 1, 2}},
        {3, 3, 2, {5, 4, 3, 2, 1, 0}}, {5, 2, 3, {3, 0, 4, 1, 5, 2}}, {6, 2, 3, {2, 5, 1, 4, 0, 3}},
        {4, 2, 3, {0, 3, 1, 4, 2, 5}}, {7, 2, 3, {5, 2, 4, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        Frame f(0x0000, 10, 10);
        f.g->drawRegion(img, 0, 0, 3, 2, c.transform, 1, 1, 0);
        for (int j = 0; j < c.h; j++)
            for (int i = 0; i < c.w; i++)
                ASSERT_EQ(f.at(1 + i, 1 + j), p(c.order[j * c.w + i])) << "transform " << c.transform;
        EXPECT_EQ(f.count(0), 100 - 6);
    }
    Frame clipped(0x0000, 10, 10);
    clipped.g->drawImage(img, 8, 9, 0);
    EXPECT_EQ(clipped.at(8, 9), p(0));
    EXPECT_EQ(clipped.at(9, 9), p(1));
    EXPECT_EQ(clipped.count(0), 98);
    clipped.g->drawRegion(img, 2, 1, 2, 1, 0, 0, 0, 0); // region outside the image: nothing
    clipped.g->drawRegion(img, 0, 0, 3, 2, 8, 0, 0, 0); // unknown transform: nothing
    EXPECT_EQ(clipped.count(0), 98);

    // Global alpha blends in 5-bit steps.
    GnoImage* white = GnoImage::createImage(2, 2);
    white->setAlpha(128);
    Frame half(0x0000, 4, 4);
    half.g->drawImage(white, 0, 0, 0);
    // Weight (128 + 1) >> 3 = 16 of 32 over black: red and blue 31 x 16 >> 5 = 15, green 31.
    EXPECT_EQ(half.at(0, 0), (15 << 11) | (31 << 5) | 15);
    delete white;

    // Drawing into an image through its own graphics.
    GnoImage* canvas = GnoImage::createImage(4, 4);
    ImageGraphics* ig = canvas->getGraphics();
    EXPECT_EQ(ig->getClipWidth(), 4);
    ig->setColor(0xFF0000);
    ig->fillRect(1, 1, 2, 2);
    EXPECT_EQ(canvas->pixels[5], 0xF800);
    EXPECT_EQ(canvas->pixels[0], 0xFFFF);
    delete canvas;
    delete img;
}
