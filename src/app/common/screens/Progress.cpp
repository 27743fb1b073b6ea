/*
 * Draws straight onto the screen image and leaves showing it to a flush: the caller of paintInit
 * flushes the whole box, while paintProgress is followed by flushProgress, which sends just the
 * rectangle in pbar.
 */
#include "Progress.h"

#include "G.h"
#include "events/Tf.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextLabel.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"

Bounds* Progress::pbar = nullptr;
Bounds* Progress::bounds = nullptr;

namespace {
constexpr std::uint32_t BAR_BLACK = 0xFF000000;
constexpr std::uint32_t BAR_FILL = 0xFF404040;
} // namespace

void Progress::static_ctor() {
    delete pbar;
    delete bounds;
    pbar = new Bounds(30, 120, 180, 24);
    bounds = new Bounds();
}

void Progress::static_dtor() {
    delete pbar;
    delete bounds;
    pbar = bounds = nullptr;
}

void Progress::paintInit(std::int32_t textId) {
    PaTextLabel label(textId, G::fntMedium, 0xFFFFFFFF, 0, 0);
    Bounds::set(G::psWndBg, 10, 75, 220, 100);
    Bounds::setPos(&label, Bounds::CENTER, G::psWndBg, Bounds::CENTER, 0, -20);
    G::psWndBg->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    label.paintOn(G::scr, 0, 0, G::scrB, nullptr);
    delete pbar;
    pbar = new Bounds(30, 120, 180, 24);
    G::scr->set(BAR_BLACK, pbar->x, pbar->y, pbar->w, pbar->h);
}

void Progress::paintProgress(std::int32_t value) {
    G::scr->set(BAR_BLACK, pbar->x, pbar->y, pbar->w, pbar->h);
    // The fill lies 2 pixels inside the bar, so 176 pixels stand for 1024, and adding 512 before
    // the shift rounds. A value of 512 gives 88 pixels, 2 gives none and 3 gives one.
    std::int32_t w = ((pbar->w - 4) * value + 512) >> 10;
    if (w > 0) G::scr->set(BAR_FILL, pbar->x + 2, pbar->y + 2, w, pbar->h - 4);
}

void Progress::flushProgress() { Tf::flush(pbar); }
