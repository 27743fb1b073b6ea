// The image painter: placement from file names, sizing, and painting with clips and pixel
// properties.

#include <memory>

#include "PaintersTestSupport.h"
#include "painters/PaImage.h"
#include "pixels/ImageOps.h"

using namespace paintertest;
using Osp::Base::String;

namespace {

// Checks the image painter on pictures made in memory or as PNG files in the resource folder.
// Setting a path loads the picture and may take the painter's place from the numbers in the file
// name; the size always comes from the image. Painting is compared pixel by pixel with a plain
// model of clip, offset and target. Images are referred to by the ids under which they are
// registered with Res.
class PaImageTest : public PainterTest {};

struct PlacementCase {
    const char* path;  // resource path
    std::int32_t w, h; // size of a PNG made under that path; 0: the shipped file
    std::int32_t x, y; // expected place
};

TEST_F(PaImageTest, PlacementFromTheFileName) {
    // A place is taken only from four or five numbers whose last two equal the image's size. In
    // wheels_30_176_179_64_32 the picture is 64 by 32, so the two numbers before that, 176 and
    // 179, are the place and 30 is passed over.
    const PlacementCase cases[] = {
        {"/Res/wheels_30_176_179_64_32.png", 0, 0, 176, 179}, // frame number first
        {"/Res/mic_led_0_192_83_86.png", 0, 0, 0, 192},       // x_y_w_h
        {"/Res/background_0_0_240_320.png", 0, 0, 0, 0},
        {"/Res/focus_bar_x5y5.png", 0, 0, 0, 0},                  // two numbers: none
        {"/Res/arrow_left_white.png", 0, 0, 0, 0},                // no numbers
        {"/Res/wrong/wheels_30_176_179_64_32.png", 64, 33, 0, 0}, // one row too many
        {"/Res/wrong/pic_10_20_6_5.png", 5, 6, 0, 0},             // width and height swapped
        {"/Res/made/pic_10_20_5_6.png", 5, 6, 10, 20},
        {"/Res/made/pic_-3_-4_5_6.png", 5, 6, -3, -4},                  // negative place
        {"/Res/made/pic_1_2_3_4_5_6.png", 5, 6, 0, 0},                  // six numbers
        {"/Res/made/pic_1_2_3_5_6_7_8_9_10_11_12_5_6.png", 5, 6, 0, 0}, // more than eight
        {"/Res/missing_1_2_0_0.png", 0, 0, 1, 2},                       // no file: an empty image
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.path);
        // substr(5) drops "/Res/", as makePng() takes the name relative to the resource folder.
        if (c.w > 0) makePng(std::string(c.path).substr(5), c.w, c.h);
        PaImage pi;
        pi.set(c.path, true, false);
        // Holds for the missing file too: it still gets an id, with an image of size 0 by 0 behind
        // it.
        EXPECT_NE(pi.getImage(), Res::Null);
        AppImage* img = Res::getImage(pi.getImage());
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(pi.getWidth(), img->w);
        EXPECT_EQ(pi.getHeight(), img->h);
        if (c.w > 0) {
            // Packs both sides into one number, so 64 by 33 becomes 64033 and one comparison
            // covers width and height.
            EXPECT_EQ(img->w * 1000 + img->h, c.w * 1000 + c.h);
        }
        EXPECT_EQ(pi.getX(), c.x);
        EXPECT_EQ(pi.getY(), c.y);
    }
}

TEST_F(PaImageTest, ShippedPicturesHaveTheSizeTheirNamesCarry) {
    PaImage wheels;
    wheels.set("/Res/wheels_30_176_179_64_32.png", true, false);
    EXPECT_EQ(wheels.getWidth(), 64);
    EXPECT_EQ(wheels.getHeight(), 32);
    PaImage bg;
    bg.set(new String("/Res/background_0_0_240_320.png"), true, true);
    // The third argument was true for this picture, and the loaded image has to carry the opaque
    // mark.
    EXPECT_TRUE(Res::getImage(bg.getImage())->opaque);
    EXPECT_EQ(bg.getWidth(), 240);
    EXPECT_EQ(bg.getHeight(), 320);
}

TEST_F(PaImageTest, DamagedFileShowsNothing) {
    // A valid PNG signature followed by rubbish, so the failure comes after the file is
    // recognised. The temporary stream closes at the end of this statement, before set() reads the
    // file.
    std::ofstream(resDir() / "damaged_1_2_3_4.png", std::ios::binary) << "\x89PNG\r\n\x1a\n-cut-short";
    PaImage pi;
    pi.set("/Res/damaged_1_2_3_4.png", true, false);
    EXPECT_EQ(pi.getWidth(), 0);
    EXPECT_EQ(pi.getHeight(), 0);
    EXPECT_EQ(pi.getX(), 0); // 3 x 4 does not match the empty image
    AppImage target(8, 8, 0xFF000000);
    AppImage before(&target);
    Bounds screen(0, 0, 8, 8);
    pi.paintOn(&target, 0, 0, &screen, nullptr);
    EXPECT_EQ(changedPixels(&target, &before), 0);
}

TEST_F(PaImageTest, MismatchLeavesAnEarlierPosition) {
    makePng("wrong/wheels_30_176_179_64_32.png", 64, 33);
    PaImage pi;
    // The name says 64 by 32 but the file has 33 rows, so its place is refused. Setting a position
    // first shows that refusal keeps the old one and does not reset it to 0, 0.
    pi.setPos(7, 8);
    pi.set("/Res/wrong/wheels_30_176_179_64_32.png", true, false);
    EXPECT_EQ(pi.getX(), 7);
    EXPECT_EQ(pi.getY(), 8);
    EXPECT_EQ(pi.getHeight(), 33);
}

TEST_F(PaImageTest, SizeFollowsTheImage) {
    std::int32_t id = addImage(new AppImage(5, 5, 0xFFFFFFFF));
    std::int32_t big = addImage(new AppImage(30, 12, 0xFFFFFFFF));

    PaImage none;
    EXPECT_EQ(none.getImage(), Res::Null);
    EXPECT_EQ(none.getWidth(), 0);
    EXPECT_EQ(none.getHeight(), 0);

    PaImage pi(id);
    EXPECT_EQ(pi.getX(), 0);
    EXPECT_EQ(pi.getWidth(), 5);

    Bounds b(10, 20, 5, 5);
    // The result tells whether the given size is the image's own. The position is taken either way
    // and the size never, as the next call shows: 6 by 5 is refused, yet the painter moves to 11,
    // 21 and stays 5 wide.
    EXPECT_TRUE(pi.setBounds(&b));
    Bounds other(11, 21, 6, 5);
    EXPECT_FALSE(pi.setBounds(&other));
    EXPECT_EQ(pi.getX(), 11);
    EXPECT_EQ(pi.getY(), 21);
    EXPECT_EQ(pi.getWidth(), 5);

    pi.setImage(big); // keeps the place, takes the new size
    EXPECT_EQ(pi.getX(), 11);
    EXPECT_EQ(pi.getWidth(), 30);
    EXPECT_EQ(pi.getHeight(), 12);
    // The same bounds were accepted before; now the image is 30 by 12, so 5 by 5 no longer fits.
    EXPECT_FALSE(pi.setBounds(&b));
    EXPECT_EQ(pi.getX(), 10);
    EXPECT_EQ(pi.getHeight(), 12);

    pi.set(Res::Null, 3, 4);
    EXPECT_EQ(pi.getWidth(), 0);
    EXPECT_EQ(pi.getHeight(), 0);
    EXPECT_EQ(pi.getX(), 3);
    AppImage target(8, 8, 0xFF000000);
    AppImage before(&target);
    Bounds screen(0, 0, 8, 8);
    pi.paintOn(&target, 0, 0, &screen, nullptr);
    EXPECT_EQ(changedPixels(&target, &before), 0);
}

struct ClipCase {
    const char* name;
    std::int32_t px, py; // painter position
    std::int32_t offX, offY;
    std::int32_t cx, cy, cw, ch; // clip
};

TEST_F(PaImageTest, PaintsOnlyInsideTheClipAndTheTarget) {
    const ClipCase cases[] = {
        {"whole", 2, 3, 0, 0, 0, 0, 20, 20},
        {"offset", 2, 3, 4, -1, 0, 0, 20, 20},
        {"clip partly outside the target", -3, -2, 0, 0, -10, -10, 14, 40},
        {"image partly outside the target", 12, 12, 0, 0, -5, -5, 40, 40},
        {"clip inside the image", 2, 3, 0, 0, 5, 6, 3, 2},
        {"clip misses the image", 2, 3, 0, 0, 13, 0, 5, 20},
        {"clip outside the target", 2, 3, 0, 0, -20, -20, 10, 10},
    };
    std::int32_t id = addImage(patterned(10, 8));
    AppImage* img = Res::getImage(id);
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        PaImage pi(id);
        pi.setPos(c.px, c.py);
        // The fill colour marks pixels that must stay untouched.
        AppImage target(16, 16, 0x11223344);
        Bounds clip(c.cx, c.cy, c.cw, c.ch);
        pi.paintOn(&target, c.offX, c.offY, &clip, nullptr);
        // The offset is added to the painter's own place: in the "offset" case 2 + 4 and 3 - 1 put
        // the image at 6, 2.
        std::int32_t ix = c.px + c.offX;
        std::int32_t iy = c.py + c.offY;
        for (std::int32_t y = 0; y < 16; y++)
            for (std::int32_t x = 0; x < 16; x++) {
                // Inside both clip and image; the loops add the target's limits. For "clip partly
                // outside the target" the image starts at -3, -2 and the clip ends before x = 4,
                // so columns 0 to 3 show image columns 3 to 6.
                bool visible = x >= c.cx && x < c.cx + c.cw && y >= c.cy && y < c.cy + c.ch && x >= ix && x < ix + 10 &&
                               y >= iy && y < iy + 8;
                std::uint32_t expected = visible ? img->get(x - ix, y - iy) : 0x11223344u;
                ASSERT_EQ(target.get(x, y), expected) << "at " << x << ", " << y;
            }
    }
}

struct OpacityCase {
    std::int32_t own;   // own opacity, 0: no own properties
    std::int32_t given; // opacity passed to paintOn, 0: null
    std::uint32_t expected;
};

TEST_F(PaImageTest, OwnAndGivenPropertiesCombine) {
    // Opacities multiply on a scale of 256: 128 and 128 give 64, and 255 * 64 / 256 is 63, or 3F.
    // Alpha is scaled like the colours.
    const OpacityCase cases[] = {
        {0, 0, 0xFFFFFFFF},     {0, 128, 0x7F7F7F7F},   // half
        {128, 0, 0x7F7F7F7F},   {128, 128, 0x3F3F3F3F}, // quarter: opacity 64
        {256, 256, 0xFFFFFFFF},
    };
    std::int32_t id = addImage(new AppImage(4, 4, 0xFFFFFFFF));
    for (const OpacityCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.given);
        PaImage pi(id);
        // The painter takes over its own properties, while those passed to paintOn() remain the
        // caller's, hence the unique_ptr below.
        if (c.own > 0) pi.setPixProps(new PixProps(256, 256, c.own));
        std::unique_ptr<PixProps> given(c.given > 0 ? new PixProps(256, 256, c.given) : nullptr);
        AppImage target(4, 4, 0x00000000);
        Bounds clip(0, 0, 4, 4);
        pi.paintOn(&target, 0, 0, &clip, given.get());
        EXPECT_EQ(target.get(0, 0), c.expected);
        EXPECT_EQ(target.get(3, 3), c.expected);
        if (c.own > 0) {
            EXPECT_EQ(pi.getPixProps()->opacity, c.own); // own values untouched
        }
    }
}

TEST_F(PaImageTest, PixelPropertiesBelongToThePainter) {
    PaImage pi;
    EXPECT_EQ(pi.getPixProps(), nullptr);
    pi.setPixProps(new PixProps(0, 256, 256));
    pi.setPixProps(new PixProps(256, 256, 100)); // the first is destroyed here
    // Freeing the old object without comparing pointers would leave the painter with a dangling
    // one here.
    pi.setPixProps(pi.getPixProps());            // giving it again keeps it
    EXPECT_EQ(pi.getPixProps()->opacity, 100);
    std::int32_t id = addImage(new AppImage(2, 2, 0xFF808080));
    pi.setImage(id);
    String* text = pi.toString();
    // Addresses differ from run to run, so only the text around them is checked.
    EXPECT_TRUE(text->StartsWith("PaImage 0x"));
    EXPECT_TRUE(text->Contains(": AppImage 0x"));
    EXPECT_TRUE(text->Contains(", Bounds 0x"));
    EXPECT_TRUE(text->Contains(", PixProps "));
    // The text returned by toString() belongs to the caller.
    delete text;
}

} // namespace
