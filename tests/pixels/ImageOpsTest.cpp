// Clipped drawing onto images and the width reduction of the effect scroller.

#include <gtest/gtest.h>

#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/ImageOps.h"
#include "pixels/PixProps.h"

namespace {

// An opaque source whose pixel (x, y) encodes its own position.
AppImage* numbered(std::int32_t w, std::int32_t h) {
    // The caller deletes the image. With alpha 255 no pixel is 0, so drawn pixels always differ
    // from a zeroed target.
    AppImage* img = new AppImage(w, h);
    for (std::int32_t y = 0; y < h; y++)
        for (std::int32_t x = 0; x < w; x++) img->set(0xFF000000u | static_cast<std::uint32_t>(y << 8 | x), x, y);
    return img;
}

// Comparing a few corners would miss writes outside the expected block; the count over the whole
// image catches them.
std::int32_t changedPixels(AppImage* img, std::uint32_t background) {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < img->w * img->h; i++) n += img->pixels[i] != background;
    return n;
}

} // namespace

TEST(ImageOps, ImageBlendIsCutToTargetAndClip) {
    AppImage* src = numbered(30, 30);
    Bounds screen(0, 0, 40, 50);

    AppImage dst(40, 50);
    // The first 10 rows and columns of the source fall off the target, so source pixel (10, 10)
    // lands on (0, 0) and 30 - 10 = 20 rows and columns remain.
    ImageOps::blend(&dst, src, -10, -10, &screen, nullptr);
    EXPECT_EQ(dst.get(0, 0), src->get(10, 10));
    EXPECT_EQ(dst.get(19, 19), src->get(29, 29));
    EXPECT_EQ(dst.get(20, 0), 0u);
    EXPECT_EQ(changedPixels(&dst, 0), 20 * 20);

    AppImage right(40, 50);
    ImageOps::blend(&right, src, 30, 35, &screen, nullptr); // past the right and bottom edges
    EXPECT_EQ(right.get(30, 35), src->get(0, 0));
    // 40 - 30 = 10 columns and 50 - 35 = 15 rows fit, so the last visible source pixel is (9, 14).
    EXPECT_EQ(right.get(39, 49), src->get(9, 14));
    EXPECT_EQ(changedPixels(&right, 0), 10 * 15);

    Bounds clip(5, 6, 3, 2);
    AppImage clipped(40, 50);
    // The source is drawn at (0, 0), so source and target coordinates agree. The clip only selects
    // 3 x 2 pixels and must not shift the picture.
    ImageOps::blend(&clipped, src, 0, 0, &clip, nullptr);
    EXPECT_EQ(changedPixels(&clipped, 0), 6);
    EXPECT_EQ(clipped.get(5, 6), src->get(5, 6));
    EXPECT_EQ(clipped.get(7, 7), src->get(7, 7));

    Bounds elsewhere(35, 40, 5, 5);
    AppImage none(40, 50);
    // Three ways to draw nothing: the clip lies beyond the 30 x 30 image, the image starts right
    // of the target, or it ends at column -1.
    ImageOps::blend(&none, src, 0, 0, &elsewhere, nullptr);
    ImageOps::blend(&none, src, 100, 0, &screen, nullptr);
    ImageOps::blend(&none, src, -30, 0, &screen, nullptr);
    EXPECT_EQ(changedPixels(&none, 0), 0);

    // Props reach the pixel operation.
    PixProps half(256, 256, 128);
    AppImage faded(40, 50);
    ImageOps::blend(&faded, src, 0, 0, &screen, &half);
    AppImage direct(40, 50);
    // Props that change only the opacity must give the same as passing that opacity as the alpha
    // of the direct blend.
    direct.blend(src, 0, 0, 30, 30, 0, 0, 128);
    for (std::int32_t i = 0; i < 40 * 50; i++) ASSERT_EQ(faded.pixels[i], direct.pixels[i]);
    delete src;
}

TEST(ImageOps, ColourBlend) {
    Bounds screen(0, 0, 10, 10);
    AppImage dst(10, 10, 0xFF000000u);
    ImageOps::blend(&dst, 0xFFFF0000u, -3, 8, 5, 5, &screen, nullptr);
    EXPECT_EQ(dst.get(0, 8), 0xFFFF0000u);
    EXPECT_EQ(dst.get(1, 9), 0xFFFF0000u);
    // Columns -3 to 1 leave 0 and 1, and rows 8 to 12 leave 8 and 9.
    EXPECT_EQ(changedPixels(&dst, 0xFF000000u), 2 * 2);

    PixProps invisible(256, 256, 0); // opacity 0: the colour's alpha becomes 0
    AppImage untouched(10, 10, 0xFF000000u);
    ImageOps::blend(&untouched, 0xFFFFFFFFu, 0, 0, 10, 10, &screen, &invisible);
    EXPECT_EQ(changedPixels(&untouched, 0xFF000000u), 0);

    PixProps dim(128, 256, 256);
    AppImage dimmed(10, 10, 0xFF000000u);
    Bounds clip(2, 2, 2, 2);
    ImageOps::blend(&dimmed, 0xFFFFFFFFu, 0, 0, 10, 10, &clip, &dim);
    // The colour is scaled before it is blended. White at lightness 128 keeps alpha 255, so the
    // result replaces the black background and can be compared directly.
    EXPECT_EQ(dimmed.get(2, 2), AppImage::scaleLightness(0xFFFFFFFFu, 128));
    EXPECT_EQ(changedPixels(&dimmed, 0xFF000000u), 4);
}

TEST(ImageOps, StretchedBlendKeepsSourceRowsWhenClipped) {
    AppImage* src = numbered(16, 40);
    AppImage dst(20, 40);
    Bounds area(2, 0, 10, 30), clip(0, 5, 20, 35);
    // With true, source column 3 supplies the pixels: row r of the area shows source row 1 + r,
    // repeated over the width of 10. Cutting the top must advance the source row as well, or the
    // picture would slide down.
    ImageOps::blendStretched(&dst, src, 3, 1, true, &area, &clip, nullptr);
    EXPECT_EQ(dst.get(2, 4), 0u);                 // clipped away
    EXPECT_EQ(dst.get(2, 5), src->get(3, 1 + 5)); // the visible part starts with row sy + 5
    EXPECT_EQ(dst.get(11, 29), src->get(3, 1 + 29));
    EXPECT_EQ(dst.get(12, 10), 0u);
    EXPECT_EQ(changedPixels(&dst, 0), 10 * 25);

    AppImage cols(20, 10);
    Bounds strip(-4, 2, 12, 3), screen(0, 0, 20, 10);
    // With false, the roles are swapped: source row 7 is repeated over the height of 3, and column
    // c of the area shows source column c. Cutting 4 columns on the left leaves 8.
    ImageOps::blendStretched(&cols, src, 0, 7, false, &strip, &screen, nullptr);
    EXPECT_EQ(cols.get(0, 2), src->get(4, 7)); // column 4 of the area lands on column 0
    EXPECT_EQ(cols.get(7, 4), src->get(4 + 7, 7));
    EXPECT_EQ(changedPixels(&cols, 0), 8 * 3);

    // A transparent source pixel is skipped without touching the target.
    AppImage clear(1, 3);
    AppImage bg(4, 3, 0xFF123456u);
    Bounds all(0, 0, 4, 3);
    ImageOps::blendStretched(&bg, &clear, 0, 0, true, &all, &all, nullptr);
    EXPECT_EQ(changedPixels(&bg, 0xFF123456u), 0);
    delete src;
}

TEST(ImageOps, CopyWidth16To1) {
    struct Case {
        std::int32_t srcW, dx;
        std::vector<std::uint32_t> expect; // destination row, from column 0
    } cases[] = {
        {32, 0, {0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u}},
        {32, 8, {0x80808080u, 0xFFFFFFFFu, 0x80808080u, 0u}}, // (15 + 8 x 255) >> 4 = 128
        {1, 17, {0u, 0x10101010u, 0u, 0u}},                   // (15 + 255) >> 4 = 16
        {16, 48, {0u, 0u, 0u, 0xFFFFFFFFu}},
    };
    for (auto& c : cases) {
        AppImage src(c.srcW, 2, 0xFFFFFFFFu);
        AppImage dst(4, 3, 0x0u);
        // dx counts source columns, 16 to one target column, while dy counts target rows. The two
        // source rows therefore land on rows 1 and 2.
        ImageOps::copyWidth16To1(&src, &dst, c.dx, 1);
        for (std::int32_t x = 0; x < 4; x++) {
            EXPECT_EQ(dst.get(x, 0), 0u); // rows above dy untouched
            // A column is the sum of its 16 source columns, where missing ones count as 0. The +15
            // keeps a fully covered white column white: (15 + 16 x 255) >> 4 = 255.
            EXPECT_EQ(dst.get(x, 1), c.expect[x]) << c.srcW << " at " << c.dx << " column " << x;
            EXPECT_EQ(dst.get(x, 2), c.expect[x]);
        }
    }

    // Channels are summed separately, with the +15 rounding of each.
    AppImage src(16, 1);
    // The largest channel value is 3 x 15 = 45, so the multiplication never carries into the next
    // channel.
    for (std::int32_t k = 0; k < 16; k++) src.set(static_cast<std::uint32_t>(k) << 24 | 0x00010203u * k, k, 0);
    AppImage dst(1, 1, 0xDEADBEEFu); // overwritten, not blended
    ImageOps::copyWidth16To1(&src, &dst, 0, 0);
    // sums over k = 0..15: alpha 120, red 120, green 240, blue 360
    EXPECT_EQ(dst.get(0, 0),
              ((15u + 120) >> 4) << 24 | ((15u + 120) >> 4) << 16 | ((15u + 240) >> 4) << 8 | ((15u + 360) >> 4));

    // The scroller's strip: two 240-wide images 240 columns apart in a 31-pixel row.
    AppImage a(240, 1, 0xFF204060u), b(240, 1, 0xFF604020u), strip(31, 1);
    ImageOps::copyWidth16To1(&a, &strip, 0, 0);
    // 240 / 16 = 15, so a fills columns 0 to 14 and b fills 15 to 29. Both offsets are multiples
    // of 16, so no column mixes the two.
    ImageOps::copyWidth16To1(&b, &strip, 240, 0);
    // Checked after both copies: the second one must leave the columns before its start alone.
    // Sixteen equal values v give (15 + 16v) >> 4 = v, so the colours come out unchanged.
    EXPECT_EQ(strip.get(14, 0), a.get(0, 0));
    EXPECT_EQ(strip.get(15, 0), b.get(0, 0));
    EXPECT_EQ(strip.get(29, 0), b.get(0, 0));
    EXPECT_EQ(strip.get(30, 0), 0u);
}
