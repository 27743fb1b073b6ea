/*
 * Keeps one list as an array of string ids with a parallel array of labels, and moves a focus over
 * it. init() builds and places everything, paint() draws it, and update() takes the events,
 * repaints the window itself when the focus moved and returns the id of an activated item. The
 * window and the focus bar are painters shared through G and get their sizes only in init(), so
 * other code that resizes them while a menu is in use changes what update() redraws and tests for
 * taps.
 */
#include "Menu.h"

#include "G.h"
#include "Main.h"
#include "SkBar.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "fonts/BitMapFont.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextLabel.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/ImageOps.h"
#include "resources/Res.h"

std::int32_t* Menu::strIds = nullptr;
PaTextLabel** Menu::entries = nullptr;
std::int32_t Menu::fntId = Res::Null;
std::int32_t Menu::rh = 0;
std::int32_t Menu::y = 0;
std::int32_t Menu::focused = 0;
std::uint32_t Menu::bgCol = 0;
std::int32_t Menu::bgImgId = Res::Null;

namespace {
constexpr std::uint32_t ITEM_ARGB = 0xFFFFFFFF;
constexpr std::uint32_t FOCUSED_ARGB = 0xA0000000;
constexpr std::int32_t SK_BAR_H = 32;
} // namespace

void Menu::static_ctor() {
    release();
    fntId = G::fntMedium;
    rh = 0;
    y = 0;
    focused = 0;
    bgCol = 0;
    bgImgId = Res::Null;
}

void Menu::static_dtor() { release(); }

void Menu::release() {
    if (entries != nullptr) {
        for (std::int32_t i = 0; i < arrLen(entries); i++) delete entries[i];
        deleteArrFunc(entries);
    }
    deleteArrFunc(strIds);
    entries = nullptr;
    strIds = nullptr;
}

std::int32_t Menu::count() { return strIds != nullptr ? arrLen(strIds) : 0; }

void Menu::init(std::int32_t* ids) {
    std::int32_t n = ids != nullptr ? arrLen(ids) : 0;
    std::int32_t* copy = newArr<std::int32_t>(n);
    for (std::int32_t i = 0; i < n; i++) copy[i] = ids[i];
    release();
    strIds = copy;
    BitMapFont* f = Res::getFont(fntId);
    rh = f != nullptr ? f->getLineHeight() : 0;
    entries = newArr<PaTextLabel*>(n);
    for (std::int32_t i = 0; i < n; i++) entries[i] = new PaTextLabel(ids[i], fntId, ITEM_ARGB, 0, (rh + 12) * i);
    // Rows are rh + 12 apart. With rh 20 and three items, h is 32 * 3 + 23 = 119; on a screen 320
    // high, y is 320 - 32 - 119 = 169, and the window ends at 288, where the bar begins.
    std::int32_t h = (rh + 12) * n + 23;
    y = G::scrB->h - SK_BAR_H - h;
    Bounds::set(G::psWndBg, 0, y, G::scrB->w - 20, h);
    // The bar is 2 higher than the row distance and starts 6 above its label.
    Bounds::set(G::psFocusBar, 10, y + 10, G::scrB->w - 40, rh + 14);
    for (std::int32_t i = 0; i < n; i++) Bounds::move(entries[i], 20, y + 16);
    // The refill settings are cleared here, so setBgCol() and setBgImg() take effect only when
    // called after init().
    bgCol = 0;
    focused = 0;
    bgImgId = Res::Null;
}

void Menu::paint() {
    G::psWndBg->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    // The position follows from focused at every paint, so a new index needs no other update: with
    // rh 20, item 2 puts the bar at y + 10 + 64.
    Bounds::setPos(G::psFocusBar, 10, y + 10 + focused * (rh + 12));
    G::psFocusBar->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    for (std::int32_t i = 0; i < count(); i++) {
        PaTextLabel* l = entries[i];
        if (i == focused) {
            l->setArgb(FOCUSED_ARGB);
            l->paintOn(G::scr, 0, 0, G::scrB, nullptr);
            // Put back at once, so that the label is drawn in the normal colour when the focus has
            // moved on.
            l->setArgb(ITEM_ARGB);
        } else {
            l->paintOn(G::scr, 0, 0, G::scrB, nullptr);
        }
    }
}

std::int32_t Menu::update(Event* ev) {
    std::int32_t old = focused;
    std::int32_t result = Res::Null;
    std::int32_t n = count();
    // An empty list stops here; otherwise the up key would wrap from 0 to n - 1 = -1.
    if (n == 0) return Res::Null;
    if (ev->type == Tf::EV_T_KEY_PRESS) {
        if (ev->subType == Tf::EV_ST_KEY_UP) {
            focused = old == 0 ? n - 1 : old - 1;
        } else if (ev->subType == Tf::EV_ST_KEY_DOWN) {
            focused = old == n - 1 ? 0 : old + 1;
        } else if (ev->subType == Tf::EV_ST_KEY_MSK) {
            result = getFocusedStrId();
        }
    } else if (ev->type == Tf::EV_T_POINTER_RELEASE) {
        std::int32_t px = ev->packedX();
        std::int32_t py = ev->packedY();
        Bounds bar(0, 0, 0, 0);
        G::psFocusBar->getBounds(&bar);
        std::int32_t hit = -1;
        for (std::int32_t i = 0; i < n && hit < 0; i++) {
            Bounds label(0, 0, 0, 0);
            entries[i]->getBounds(&label);
            // Each item's tap area is a rectangle of the focus bar's size, centred vertically on
            // its label, wherever the bar now is. Neighbouring areas overlap by 2 pixels, and the
            // loop ends at the first hit, so the upper item wins there.
            Bounds r(bar.x, label.y - (bar.h - label.h) / 2, bar.w, bar.h);
            if (Bounds::contains(&r, px, py)) hit = i;
        }
        if (hit >= 0) {
            // Compared with the focus before this tap, so a first tap moves the focus and only a
            // tap on the focused item activates it.
            if (hit == old) result = getFocusedStrId();
            focused = hit;
        } else if (SkBar::inThird(1, px, py)) {
            result = getFocusedStrId();
        }
    } else {
        return Res::Null;
    }
    if (focused != old) {
        Bounds wnd(0, 0, 0, 0);
        G::psWndBg->getBounds(&wnd);
        // The area is refilled before paint(), or the old focus bar would remain visible. An image
        // takes precedence over a colour; with neither, the background and the effect picture are
        // used.
        if (bgImgId != Res::Null) {
            AppImage* img = Res::getImage(bgImgId);
            if (img != nullptr) ImageOps::blend(G::scr, img, 0, 0, &wnd, nullptr);
        } else if (bgCol != 0) {
            G::scr->set(bgCol, wnd.x, wnd.y, wnd.w, wnd.h);
        } else {
            Main::paintBgAndFx(&wnd);
        }
        paint();
        Tf::flush(&wnd);
    }
    return result;
}

std::int32_t Menu::getFocusedIndex() { return focused; }

void Menu::setFocusedIndex(std::int32_t index) { focused = index; }

// setFocusedIndex() accepts any number; the range check here turns one outside the list into
// Res::Null.
std::int32_t Menu::getFocusedStrId() { return focused >= 0 && focused < count() ? strIds[focused] : Res::Null; }

void Menu::setFocusedStrId(std::int32_t id) {
    focused = 0;
    for (std::int32_t i = 0; i < count(); i++) {
        if (strIds[i] == id) {
            focused = i;
            return;
        }
    }
}

// The forced alpha also keeps black apart from "no colour": 0 is stored as 0xFF000000, which
// update() sees as set.
void Menu::setBgCol(std::uint32_t argb) { bgCol = argb | 0xFF000000u; }

void Menu::setBgImg(std::int32_t id) { bgImgId = id; }
