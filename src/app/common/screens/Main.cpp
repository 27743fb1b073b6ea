/*
 * Paints the background image into G::scr, whole or clipped, with the selected effect's picture
 * after it where wanted, since the background would otherwise cover the picture.
 */
#include "Main.h"

#include "Fx.h"
#include "G.h"
#include "Scroller.h"
#include "painters/PaImage.h"
#include "pixels/Bounds.h"

void Main::paintBg() { G::piBg->paintOn(G::scr, 0, 0, G::scrB, nullptr); }

void Main::paintBg(Bounded* bounds, PixProps* props) { G::piBg->paintOn(G::scr, 0, 0, bounds, props); }

void Main::paintBgAndFx() {
    paintBg();
    Scroller::paint(false);
}

void Main::paintBgAndFx(Bounded* bounds) {
    paintBg(bounds, nullptr);
    G::fxs[G::getCurrFx()]->pic->paintOn(G::scr, 0, 0, bounds, nullptr);
}
