/*
 * Paints a single colour rectangle and a group of two onto small images and reads single pixels
 * back, to check blending, clipping, stacking order and moving as a group.
 */
#include "PaintersTestSupport.h"
#include "painters/PaColor.h"
#include "painters/PainterArray.h"

using paintertest::PainterTest;

TEST_F(PainterTest, ColourPainterBlendsItsRectangleWithinTheClip) {
    AppImage img(4, 3, 0xFF000000);
    // The rectangle runs past both clip and image. Being premultiplied, its red 0x80 is added as
    // it stands to the black below; scaling it by alpha again would give about 0x40.
    PaColor c(0x80800000, 1, 1, 5, 5); // half-transparent red, premultiplied
    Bounds clip(0, 0, 3, 3);
    c.paintOn(&img, 0, 0, &clip, nullptr);
    EXPECT_EQ(img.get(0, 0), 0xFF000000u);
    EXPECT_EQ(img.get(3, 1), 0xFF000000u); // outside the clip
    EXPECT_EQ(img.get(1, 1) & 0x00FF0000u, 0x00800000u);
    EXPECT_EQ(img.get(2, 2), img.get(1, 1));
}

TEST_F(PainterTest, PainterArrayPaintsBackToFrontAndMovesAsOne) {
    PainterArray a;
    a.add(new PaColor(0xFF0000FF, 0, 0, 2, 2));
    a.add(new PaColor(0xFFFF0000, 1, 1, 2, 2));
    // A null painter is ignored, so the size stays 2.
    a.add(nullptr);
    EXPECT_EQ(a.size(), 2);
    Bounds u;
    a.getBounds(&u);
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, 0);
    EXPECT_EQ(u.w, 3);
    EXPECT_EQ(u.h, 3);
    Bounds everything(0, 0, 5, 5);
    AppImage img(5, 5, 0xFF000000);
    a.paintOn(&img, 0, 0, &everything, nullptr);
    EXPECT_EQ(img.get(0, 0), 0xFF0000FFu);
    EXPECT_EQ(img.get(1, 1), 0xFFFF0000u); // the later painter on top
    // Both children move by (2, 2), the second ending at the image's last pixel (4, 4).
    Bounds::setPos(&a, 2, 2);
    AppImage moved(5, 5, 0xFF000000);
    a.paintOn(&moved, 0, 0, &everything, nullptr);
    EXPECT_EQ(moved.get(2, 2), 0xFF0000FFu);
    EXPECT_EQ(moved.get(4, 4), 0xFFFF0000u);
    EXPECT_EQ(moved.get(0, 0), 0xFF000000u);
}
