// The pixel formulas of AppImage: the pairwise channel forms against straightforward per-channel
// forms over many valid premultiplied colours, the documented values, and the image operations.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "pixels/AppImage.h"
#include "pixels/PixProps.h"

namespace {

std::uint32_t ch(std::uint32_t x, int shift) { return (x >> shift) & 0xFF; }

// f gets the bit position of a channel, 0 for blue up to 24 for alpha. Each result is cut to 8
// bits, so an excess is lost within its channel and cannot change the next one.
template <class F> std::uint32_t perChannel(F f) {
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) r |= (f(shift) & 0xFF) << shift;
    return r;
}

// The source is premultiplied, so it is added unscaled. The weight counts from 256, not 255, so
// that alpha 0 keeps d exactly; at alpha 255 the weight is 1 and adds (255 x 1) >> 8 = 0.
// Half-transparent black over white gives 0 + ((255 x 128) >> 8) = 127.
std::uint32_t refOver(std::uint32_t s, std::uint32_t d) {
    std::uint32_t inv = 256 - (s >> 24);
    return perChannel([&](int k) { return ch(s, k) + ((ch(d, k) * inv) >> 8); });
}

// f is the fade out of 256. Source and target are summed before the single shift, so the result is
// rounded down once; two separate shifts could lose one more. With alpha 255 and f = 128, inv =
// (65536 - 32640) >> 8 = 128.
std::uint32_t refFaded(std::uint32_t s, std::uint32_t d, std::uint32_t f) {
    std::uint32_t inv = (65536 - (s >> 24) * f) >> 8;
    return perChannel([&](int k) { return (ch(s, k) * f + ch(d, k) * inv) >> 8; });
}

// k = 256 is the identity. Smaller factors round down: (255 x 128) >> 8 = 127.
std::uint32_t refScale(std::uint32_t s, std::uint32_t k) {
    return perChannel([&](int c) { return (ch(s, c) * k) >> 8; });
}

// t runs from 0 to 256, and both ends give a or b exactly, because the two weights always add up
// to 256.
std::uint32_t refLerp(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
    return perChannel([&](int c) { return (ch(a, c) * (256 - t) + ch(b, c) * t) >> 8; });
}

// Valid premultiplied colours, with the alpha values 0 and 255 and the channel maxima frequent.
struct Colours {
    // The seed is fixed, so a failing colour appears again at the same step of the next run.
    std::mt19937 rng{12345};
    std::uint32_t next() {
        std::uint32_t a;
        switch (rng() % 4) {
        case 0: a = 0; break;
        case 1: a = 255; break;
        default: a = rng() % 256; break;
        }
        // No channel exceeds its alpha, so over cannot carry: even the largest channel over 255
        // ends at 255. About a third of the channels are set to the alpha itself to reach that
        // limit often.
        auto c = [&] { return rng() % 3 == 0 ? a : rng() % (a + 1); };
        return a << 24 | c() << 16 | c() << 8 | c();
    }
};

} // namespace

TEST(PixelFormulas, PairwiseFormsEqualPerChannelForms) {
    Colours gen;
    std::mt19937 rng(7);
    for (int n = 0; n < 200000; n++) {
        std::uint32_t s = gen.next(), d = gen.next();
        // f leaves out 0 and 256, where a faded blend draws nothing or becomes the plain one. k
        // and t include both of their ends.
        std::uint32_t f = 1 + rng() % 255, k = rng() % 257, t = rng() % 257;
        ASSERT_EQ(AppImage::over(s, d), refOver(s, d)) << std::hex << s << " " << d;
        std::uint32_t px[1];
        // This form writes its result to px at the given index instead of returning it.
        AppImage::blend(px, 0, s, d, static_cast<std::int32_t>(f));
        ASSERT_EQ(px[0], refFaded(s, d, f)) << std::hex << s << " " << d << " " << f;
        ASSERT_EQ(AppImage::scaleOpacity(s, static_cast<std::int32_t>(k)), k > 255 ? s : refScale(s, k));
        ASSERT_EQ(AppImage::argbLerp(s, d, static_cast<std::int32_t>(t)), refLerp(s, d, t));
    }
}

TEST(PixelFormulas, ImageLoopsUseTheSameFormulas) {
    // The bulk paths (constant colour, image, faded image, coloured mask) against the single-pixel
    // reference forms, on every pixel of a 37 x 5 block.
    Colours gen;
    // 37 is not a multiple of 4 or 8, so the pixels left over after the last full group are
    // covered in each row.
    const int w = 37, h = 5;
    AppImage src(w, h), dst(w, h), mask(w, h);
    for (int i = 0; i < w * h; i++) {
        src.pixels[i] = gen.next();
        dst.pixels[i] = gen.next();
        mask.pixels[i] = gen.next();
    }
    AppImage expect(&dst);

    // Each variant starts from a fresh copy of dst, because blend changes its target in place.
    AppImage out(&dst);
    out.blend(&src, 0, 0, w, h, 0, 0);
    for (int i = 0; i < w * h; i++) ASSERT_EQ(out.pixels[i], refOver(src.pixels[i], dst.pixels[i])) << i;

    for (int f : {1, 77, 128, 255}) {
        AppImage faded(&dst);
        faded.blend(&src, 0, 0, w, h, 0, 0, f);
        for (int i = 0; i < w * h; i++) {
            // A source pixel with alpha 0 must leave the target as it is, whatever the fade.
            std::uint32_t want = (src.pixels[i] >> 24) == 0 ? dst.pixels[i] : refFaded(src.pixels[i], dst.pixels[i], f);
            ASSERT_EQ(faded.pixels[i], want) << i << " f " << f;
        }
    }

    // The alphas 0x80, 0x20 and 0xFE avoid 0 and 255, so neither the skip nor the plain store for
    // solid colours applies.
    for (std::uint32_t col : {0x80402010u, 0x20202020u, 0xFE00FE7Fu}) {
        AppImage rect(&dst);
        rect.blend(col, 0, 0, w, h);
        for (int i = 0; i < w * h; i++) ASSERT_EQ(rect.pixels[i], refOver(col, dst.pixels[i]));

        AppImage masked(&dst);
        masked.blend(col, &mask, 0, 0, w, h, 0, 0, nullptr);
        for (int i = 0; i < w * h; i++) {
            // Only the alpha of the mask counts; its colour channels are random and must have no
            // effect. The alpha is used as a factor out of 256, so even a mask alpha of 255 turns
            // a channel of 0x80 into 127.
            ASSERT_EQ(masked.pixels[i], refOver(refScale(col, mask.pixels[i] >> 24), dst.pixels[i]));
        }
    }
}

TEST(PixelFormulas, PlainBlendIsThePairwiseFormForAnyWords) {
    // Also for words that are not valid premultiplied colours (an image that was never
    // premultiplied): every pixel with alpha above 0 gets exactly over(s, d), the others stay.
    // Alpha classes come in runs, so that groups of four or eight all clear or all opaque (the
    // short cuts of the four- and eight-pixel paths) occur as well as mixed groups.
    std::mt19937 rng(5);
    // The widths lie below, on and between multiples of four and eight, so full groups and
    // leftovers of different lengths occur.
    for (int w : {1, 3, 4, 5, 8, 13, 16, 23, 31, 240}) {
        const int h = w == 240 ? 200 : 3;
        AppImage src(w, h), dst(w, h);
        int cls = 0, run = 0;
        for (int i = 0; i < w * h; i++) {
            // The test is made before the decrement, so a class lasts run + 1 pixels, 1 to 17. A
            // run of 15 or more always contains a complete aligned group of eight.
            if (run-- <= 0) {
                cls = static_cast<int>(rng() % 4);
                run = static_cast<int>(rng() % 17);
            }
            std::uint32_t s = rng();
            switch (cls) {
            // Only the alpha is cleared. The colour bits stay random, to show that they are
            // ignored when the alpha is 0.
            case 0: s &= 0x00FFFFFFu; break;
            case 1: s |= 0xFF000000u; break;
            default: break;
            }
            src.pixels[i] = s;
            dst.pixels[i] = rng();
        }
        AppImage out(&dst);
        out.blend(&src, 0, 0, w, h, 0, 0);
        for (int i = 0; i < w * h; i++) {
            std::uint32_t s = src.pixels[i];
            // The reference is the single-pixel over, not refOver: with channels above their alpha
            // a sum can pass 255, and refOver would cut it within the channel.
            std::uint32_t want = (s >> 24) == 0 ? dst.pixels[i] : AppImage::over(s, dst.pixels[i]);
            ASSERT_EQ(out.pixels[i], want) << "width " << w << " pixel " << i;
        }
    }
}

TEST(PixelFormulas, BlendOntoOverlappingPartOfItself) {
    // Each row is visited from its right end: a block shifted right by one onto itself reads
    // pixels that were not yet written.
    AppImage img(6, 1);
    // Alpha 128 makes each result depend on both pixels, so blending an already written pixel a
    // second time would show.
    for (int i = 0; i < 6; i++) img.pixels[i] = 0x80000000u | static_cast<std::uint32_t>(i);
    AppImage expect(&img);
    // Going down from 4, each step reads a pixel that no earlier step has written. Going up, pixel
    // 1 would be changed before it serves as the source of pixel 2.
    for (int i = 4; i >= 0; i--) expect.pixels[i + 1] = AppImage::over(expect.pixels[i], expect.pixels[i + 1]);
    img.blend(&img, 0, 0, 5, 1, 1, 0);
    for (int i = 0; i < 6; i++) EXPECT_EQ(img.pixels[i], expect.pixels[i]) << i;
}

TEST(PixelFormulas, CopyOntoOverlappingPartOfItselfRunsFromTheRightEnd) {
    // A copy follows the loop order too, so an opaque image blended onto itself (a copy) gives
    // the same as the pixel-by-pixel blend of the same opaque pixels: shifted left by one, every
    // pixel of the row reads the already written last one; shifted right, nothing is read twice.
    struct Case {
        std::int32_t sx, dx;
    } cases[] = {{1, 0}, {2, 0}, {0, 1}, {0, 2}};
    for (auto c : cases) {
        AppImage copied(8, 2), blended(8, 2);
        for (int i = 0; i < 16; i++) {
            copied.pixels[i] = blended.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
        }
        // The flag is the only difference between the two images: it sends copied through the
        // copy, while blended goes through the pixel blend.
        copied.opaque = true;
        AppImage expect(&blended);
        for (int y = 0; y < 2; y++)
            for (int i = 5; i >= 0; i--) expect.pixels[y * 8 + c.dx + i] = expect.pixels[y * 8 + c.sx + i];
        copied.blend(&copied, c.sx, 0, 6, 2, c.dx, 0);
        blended.blend(&blended, c.sx, 0, 6, 2, c.dx, 0);
        for (int i = 0; i < 16; i++) {
            EXPECT_EQ(copied.pixels[i], expect.pixels[i]) << c.sx << " to " << c.dx << " pixel " << i;
            EXPECT_EQ(blended.pixels[i], expect.pixels[i]) << c.sx << " to " << c.dx << " pixel " << i;
        }
    }
}

TEST(PixelFormulas, DocumentedValues) {
    AppImage white(1, 1, 0xFFFFFFFF);
    white.blend(0x80000000u, 0, 0, 1, 1);
    // All four channels become 127 from the white below; the alpha then adds its own 128 and
    // reaches 255.
    EXPECT_EQ(white.get(0, 0), 0xFF7F7F7Fu);

    EXPECT_EQ(AppImage::over(0x00000000u, 0x12345678u), 0x12345678u);
    EXPECT_EQ(AppImage::over(0xFF123456u, 0x80402010u), 0xFF123456u);

    EXPECT_EQ(AppImage::argbLerp(0x11223344u, 0xAABBCCDDu, 0), 0x11223344u);
    EXPECT_EQ(AppImage::argbLerp(0x11223344u, 0xAABBCCDDu, 256), 0xAABBCCDDu);

    // Lightness 0 is black and 512 is white, both with the alpha kept. White here means channels
    // equal to the alpha, 0x80, because the colour is premultiplied. Values outside 0 to 512 act
    // like the nearer end.
    EXPECT_EQ(AppImage::scaleLightness(0x80402010u, 0), 0x80000000u);
    EXPECT_EQ(AppImage::scaleLightness(0x80402010u, -3), 0x80000000u);
    EXPECT_EQ(AppImage::scaleLightness(0x80402010u, 512), 0x80808080u);
    EXPECT_EQ(AppImage::scaleLightness(0x80402010u, 900), 0x80808080u);
    EXPECT_EQ(AppImage::scaleLightness(0x80402010u, 256), 0x80402010u);
    // Below 256 the colour moves towards black: halfway, red 0x40 becomes 0x20.
    EXPECT_EQ(AppImage::scaleLightness(0x80402010u, 128), refLerp(0x80000000u, 0x80402010u, 128));
    // Above 256 it moves towards white by the excess, 384 - 256 = 128 of 256: red becomes (0x40 +
    // 0x80) / 2 = 0x60.
    EXPECT_EQ(AppImage::scaleLightness(0x80402010u, 384), refLerp(0x80402010u, 0x80808080u, 128));

    // Without saturation the three colour channels share one grey value, and the alpha stays.
    EXPECT_EQ(AppImage::scaleSaturation(0xFFFF0000u, 0), 0xFF363636u);
    EXPECT_EQ(AppImage::scaleSaturation(0xFFFF0000u, 256), 0xFFFF0000u);

    // The alpha is scaled together with the colour, which keeps the result premultiplied.
    EXPECT_EQ(AppImage::scaleOpacity(0xFFFFFFFFu, 128), 0x7F7F7F7Fu);
    EXPECT_EQ(AppImage::scaleOpacity(0xFFFFFFFFu, 256), 0xFFFFFFFFu);
    EXPECT_EQ(AppImage::scaleOpacity(0xFFFFFFFFu, 0), 0u);
}

TEST(PixelFormulas, ApplyPropsRunsLightnessSaturationOpacityInOrder) {
    const std::uint32_t s = 0xC0803010u;
    PixProps p(300, 100, 200);
    // The order is part of the result: each step rounds, and the next one works on the rounded
    // value.
    std::uint32_t want = AppImage::scaleOpacity(AppImage::scaleSaturation(AppImage::scaleLightness(s, 300), 100), 200);
    EXPECT_EQ(AppImage::applyProps(s, &p), want);
    EXPECT_EQ(AppImage::applyProps(s, nullptr), s);
    PixProps neutral;
    EXPECT_EQ(AppImage::applyProps(s, &neutral), s);
}

TEST(PixelFormulas, PremultAndUnpremult) {
    AppImage img(4, 1);
    img.pixels[0] = 0x80FF0000u;
    img.pixels[1] = 0xFF123456u;
    img.pixels[2] = 0x00FFFFFFu;
    img.pixels[3] = 0x40FF80C0u;
    img.premult();
    // The factor is alpha + 1, so full red at alpha 128 gives (255 x 129) >> 8 = 128, and alpha
    // 255 multiplies by 256 and changes nothing.
    EXPECT_EQ(img.pixels[0], 0x80800000u);
    EXPECT_EQ(img.pixels[1], 0xFF123456u);
    // With alpha 0 the factor is 1 and (255 x 1) >> 8 = 0, so the colour is lost and unpremult
    // cannot bring it back.
    EXPECT_EQ(img.pixels[2], 0x00000000u);
    EXPECT_EQ(img.pixels[3], 0x40402030u); // (ch * 65) >> 8

    img.pixels[0] = 0x80400020u;
    img.pixels[2] = 0x00000000u;
    img.unpremult();
    // Red becomes 255 x 64 / 128 = 127 and blue 255 x 32 / 128 = 63, both rounded down.
    EXPECT_EQ(img.pixels[0], 0x80000000u | (255u * 0x40 / 0x80) << 16 | (255u * 0x20 / 0x80));
    EXPECT_EQ(img.pixels[1], 0xFF123456u); // alpha 255 stays
    EXPECT_EQ(img.pixels[2], 0x00000000u); // alpha 0 stays
    // Invalid input (a channel above its alpha) saturates instead of spilling into red.
    img.pixels[3] = 0x10FF0000u;
    img.unpremult();
    // 255 x 255 / 16 = 4064 is limited to 255. The call converts the other pixels once more too,
    // so only this one is checked.
    EXPECT_EQ(img.pixels[3], 0x10FF0000u);
    img.pixels[3] = 0x1000FF00u;
    img.unpremult();
    // Green lies right below red, so a value above 255 would show up in the red byte, which must
    // stay 0.
    EXPECT_EQ(img.pixels[3], 0x1000FF00u);
}

TEST(AppImageOps, AllocateKeepsAnArrayOfTheSameCount) {
    AppImage img(20, 10, 0xFF00FF00u);
    std::uint32_t* before = img.pixels;
    // 10 x 20 has as many pixels as 20 x 10, so the array and its contents stay and only the row
    // length changes. Code that needs a cleared image cannot rely on allocate for that.
    img.allocate(10, 20);
    EXPECT_EQ(img.pixels, before);
    EXPECT_EQ(img.w, 10);
    EXPECT_EQ(img.h, 20);
    EXPECT_EQ(img.get(9, 19), 0xFF00FF00u);

    img.allocate(3, 3);
    EXPECT_EQ(img.get(2, 2), 0u); // new, zeroed

    struct Case {
        // 4096 x 4097 = 16,781,312 pixels are refused, while 4096 x 4095 is accepted below. The
        // last two products do not fit in a signed 32-bit integer, and 0x10000 x 0x10000 would
        // even wrap to 0, so the size must be judged without that wrap.
        std::int32_t w, h;
    } empties[] = {{0, 5}, {5, 0}, {-1, 3}, {4096, 4097}, {0x10000, 0x10000}, {0x7FFFFFFF, 2}};
    for (auto c : empties) {
        AppImage e(4, 4);
        // A refused size does not keep the old 4 x 4 pixels: the image ends up empty, with a null
        // array.
        e.allocate(c.w, c.h);
        EXPECT_EQ(e.w, 0) << c.w << "x" << c.h;
        EXPECT_EQ(e.h, 0);
        EXPECT_EQ(e.pixels, nullptr);
    }
    AppImage largest(4096, 4095); // 16,773,120 pixels: within the limit
    EXPECT_EQ(largest.w, 4096);
    EXPECT_NE(largest.pixels, nullptr);
}

TEST(AppImageOps, ConstructorsAndCopies) {
    AppImage empty;
    EXPECT_EQ(empty.w, 0);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_FALSE(empty.opaque);

    AppImage a(3, 2, 0x80808080u);
    a.opaque = true;
    a.set(0xFF010203u, 2, 1);
    AppImage b(&a);
    // The copy takes the size and the pixels but not the opaque flag, so a copied image is blended
    // until its flag is set again.
    EXPECT_FALSE(b.opaque);
    EXPECT_EQ(b.get(2, 1), 0xFF010203u);
    EXPECT_EQ(b.get(0, 0), 0x80808080u);

    AppImage big(5, 4);
    // The 3 x 2 image is placed with its top left corner at (1, 2), so its last pixel lands on (3,
    // 3).
    big.set(&a, 1, 2);
    EXPECT_EQ(big.get(0, 2), 0u);
    EXPECT_EQ(big.get(1, 2), 0x80808080u);
    EXPECT_EQ(big.get(3, 3), 0xFF010203u);
    EXPECT_EQ(big.get(4, 3), 0u);

    big.set(0x11111111u, 1, 1, 2, 2);
    EXPECT_EQ(big.get(0, 1), 0u);
    EXPECT_EQ(big.get(1, 1), 0x11111111u);
    EXPECT_EQ(big.get(2, 2), 0x11111111u);
    // The rectangle covers columns 1 and 2 only, so this pixel of the pasted image is still there.
    EXPECT_EQ(big.get(3, 2), 0x80808080u);

    Osp::Base::String* text = a.toString();
    EXPECT_TRUE(text->StartsWith("AppImage 0x"));
    EXPECT_TRUE(text->EndsWith(": w = 3, h = 2"));
    // The length is fixed because the address is written with eight digits.
    EXPECT_EQ(text->GetLength(), static_cast<std::int32_t>(std::string("AppImage 0x12345678: w = 3, h = 2").size()));
    delete text;
}

TEST(AppImageOps, ColourRectangleShortCuts) {
    AppImage img(4, 4, 0x80402010u);
    img.blend(0x00FFFFFFu, 0, 0, 4, 4); // alpha 0: nothing, whatever the colour bits say
    EXPECT_EQ(img.get(1, 1), 0x80402010u);
    img.blend(0xFF010203u, 1, 1, 2, 2);
    EXPECT_EQ(img.get(1, 1), 0xFF010203u);
    EXPECT_EQ(img.get(0, 0), 0x80402010u);
    EXPECT_EQ(img.get(3, 3), 0x80402010u);

    PixProps half(256, 256, 128);
    AppImage w(1, 1, 0xFF000000u);
    w.blend(0xFFFFFFFFu, 0, 0, 1, 1, &half);
    // The opacity turns white into 0x7F7F7F7F before the blend. Over opaque black the alpha is 127
    // + ((255 x 129) >> 8) = 255, so the target stays opaque.
    EXPECT_EQ(w.get(0, 0), refOver(0x7F7F7F7Fu, 0xFF000000u));
}

TEST(AppImageOps, OpaqueSourceIsCopiedUnlessPropsChangeIt) {
    AppImage src(2, 1);
    src.pixels[0] = 0x00000000u; // a transparent pixel in an image flagged opaque
    src.pixels[1] = 0x80808080u;
    src.opaque = true;

    AppImage dst(2, 1, 0xFF102030u);
    dst.blend(&src, 0, 0, 2, 1, 0, 0);
    // The flag is believed without looking at the pixels: the transparent one is copied over the
    // target, where a blend would have kept 0xFF102030.
    EXPECT_EQ(dst.get(0, 0), 0u);
    EXPECT_EQ(dst.get(1, 0), 0x80808080u);

    AppImage dst2(2, 1, 0xFF102030u);
    PixProps darker(200, 256, 256);
    dst2.blend(&src, 0, 0, 2, 1, 0, 0, &darker);
    // Props that change the colour need the pixel-by-pixel path, where the flag has no effect and
    // a pixel with alpha 0 is skipped.
    EXPECT_EQ(dst2.get(0, 0), 0xFF102030u);
    EXPECT_EQ(dst2.get(1, 0), refOver(AppImage::applyProps(0x80808080u, &darker), 0xFF102030u));

    // Neutral props take the plain path (the copy).
    AppImage dst3(2, 1, 0xFF102030u);
    PixProps neutral;
    dst3.blend(&src, 0, 0, 2, 1, 0, 0, &neutral);
    EXPECT_EQ(dst3.get(0, 0), 0u);
}

TEST(AppImageOps, FadedBlendLimits) {
    AppImage src(3, 1, 0x80402010u);
    src.pixels[2] = 0xFFFFFFFFu;
    AppImage plain(3, 1, 0xFF000080u);
    plain.blend(&src, 0, 0, 3, 1, 0, 0);

    struct Case {
        std::int32_t alpha;
        bool drawsNothing, equalsPlain;
    } cases[] = {{0, true, false}, {-5, true, false}, {256, false, true}, {1000, false, true}, {255, false, false}};
    for (auto c : cases) {
        AppImage d(3, 1, 0xFF000080u);
        d.blend(&src, 0, 0, 3, 1, 0, 0, c.alpha);
        for (int i = 0; i < 3; i++) {
            if (c.drawsNothing) {
                EXPECT_EQ(d.pixels[i], 0xFF000080u) << c.alpha;
            }
            if (c.equalsPlain) {
                EXPECT_EQ(d.pixels[i], plain.pixels[i]) << c.alpha;
            }
        }
    }
    // Props with only the opacity set take the faded form.
    PixProps op(256, 256, 100);
    AppImage a(3, 1, 0xFF000080u), b(3, 1, 0xFF000080u);
    a.blend(&src, 0, 0, 3, 1, 0, 0, &op);
    b.blend(&src, 0, 0, 3, 1, 0, 0, 100);
    for (int i = 0; i < 3; i++) EXPECT_EQ(a.pixels[i], b.pixels[i]);
}

TEST(AppImageOps, BlocksAddressSourceAndDestinationCorners) {
    AppImage src(4, 4);
    // The low byte shows the row and column as its two hex digits, so 0x32 is row 3, column 2.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) src.set(0xFF000000u | static_cast<std::uint32_t>(y * 16 + x), x, y);
    AppImage dst(5, 5);
    // The arguments are source corner, size, target corner. Source and target differ in width, so
    // using the row length of one for the other would pick wrong pixels.
    dst.blend(&src, 1, 2, 2, 2, 3, 0);
    EXPECT_EQ(dst.get(3, 0), 0xFF000021u);
    EXPECT_EQ(dst.get(4, 1), 0xFF000032u);
    EXPECT_EQ(dst.get(2, 0), 0u);
    EXPECT_EQ(dst.get(3, 2), 0u);
    // set takes its arguments in the same order as blend: the last source row goes to the last
    // target row.
    dst.set(&src, 0, 3, 4, 1, 0, 4);
    EXPECT_EQ(dst.get(3, 4), 0xFF000033u);
}
