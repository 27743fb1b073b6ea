/*
 * Turns key presses and taps into the string id of the label they hit, and draws the bar with the
 * fired key highlighted. init() places the bar and caches its edges, which painting and hit tests
 * then use; a screen sets its labels with setStr() and passes its events to update(). Keys are
 * told apart by comparing pointers with the Tf sub-type strings, not by their text. save() and
 * restore() work as a pair with room for one set of borrowed state.
 */
#include "SkBar.h"

#include "G.h"
#include "Main.h"
#include "Message.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fonts/BitMapFont.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextArea.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

std::int32_t SkBar::strLsk = Res::Null;
std::int32_t SkBar::strMsk = Res::Null;
std::int32_t SkBar::strRsk = Res::Null;
Osp::Base::String* SkBar::pressed = nullptr;
std::int32_t SkBar::fntSides = Res::Null;
std::int32_t SkBar::fntCenter = Res::Null;
std::int32_t SkBar::margx = 8;
std::int32_t SkBar::margy = 6;
std::int32_t SkBar::yOfsSides = 4;
std::int32_t SkBar::yOfsCenter = 2;
std::uint32_t SkBar::argb = 0xFFFFFFFF;
std::uint32_t SkBar::argbPressed = 0x80808080;
std::int32_t SkBar::x1 = 0;
std::int32_t SkBar::y1 = 0;
std::int32_t SkBar::x2 = 0;
std::int32_t SkBar::y2 = 0;
std::int32_t SkBar::s_strLsk = Res::Null;
std::int32_t SkBar::s_strMsk = Res::Null;
std::int32_t SkBar::s_strRsk = Res::Null;
PaTextArea* SkBar::s_paTxt = nullptr;
PaTextArea* SkBar::s_paTxt2 = nullptr;
PaStretcher* SkBar::s_psWndBg = nullptr;

namespace {
constexpr std::int32_t BAR_H = 32;
// The key shown as pressed on the screen underneath the silent-mode question: the tap that
// answers the question presses Yes or No, which must not stay grey on that screen.
Osp::Base::String* s_pressed = nullptr;

// For a right-aligned label x is where the text ends, so its width is taken off first. key must be
// the Tf string itself, since the highlight is decided by pointer. A missing string or font draws
// nothing.
void drawLabel(std::int32_t id, std::int32_t fnt, std::int32_t x, std::int32_t y, Osp::Base::String* key,
               bool rightAligned) {
    Osp::Base::String* s = Res::getStr(id);
    BitMapFont* f = Res::getFont(fnt);
    if (s == nullptr || f == nullptr) return;
    if (rightAligned) x -= f->getStringWidth(s);
    f->drawString(s, G::scr, x, y, SkBar::pressed == key ? SkBar::argbPressed : SkBar::argb);
}
} // namespace

void SkBar::static_dtor() {
    // Whatever the silent-mode question still holds aside.
    delete s_paTxt;
    delete s_paTxt2;
    delete s_psWndBg;
    // Cleared so that a later restore() finds nothing to bring back.
    s_paTxt = s_paTxt2 = nullptr;
    s_psWndBg = nullptr;
}

void SkBar::init() {
    strLsk = strMsk = strRsk = Res::Null;
    pressed = nullptr;
    fntSides = G::fntSmall;
    fntCenter = G::fntMedium;
    margx = 8;
    margy = 6;
    yOfsSides = 4;
    yOfsCenter = 2;
    argb = 0xFFFFFFFF;
    argbPressed = 0x80808080;
    Bounds::setSize(G::psSkBg, G::scrB->w, BAR_H);
    // The bottom edge is the last row itself: on a screen 320 high that is row 319, and the bar
    // starts at 288.
    Bounds::setPos(G::psSkBg, Bounds::LEFT | Bounds::BOTTOM, 0, G::scrB->h - 1);
    x1 = Bounds::get(G::psSkBg, Bounds::LEFT);
    y1 = Bounds::get(G::psSkBg, Bounds::TOP);
    x2 = Bounds::get(G::psSkBg, Bounds::RIGHT);
    y2 = Bounds::get(G::psSkBg, Bounds::BOTTOM);
}

bool SkBar::inThird(std::int32_t key, std::int32_t x, std::int32_t y) {
    Bounds bar(0, 0, 0, 0);
    G::psSkBg->getBounds(&bar);
    // Integer division can leave columns over: a bar 242 wide has thirds of 80, and its last two
    // columns belong to no key.
    std::int32_t third = bar.w / 3;
    Bounds part(x1 + key * third, bar.y, third, bar.h);
    return Bounds::contains(&part, x, y);
}

void SkBar::setStr(std::int32_t lsk, std::int32_t msk, std::int32_t rsk) {
    strLsk = lsk;
    strMsk = msk;
    strRsk = rsk;
    pressed = nullptr;
}

void SkBar::paint(bool withBg) {
    if (withBg) Main::paintBg(G::psSkBg, nullptr);
    G::psSkBg->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    if (strLsk != Res::Null || strRsk != Res::Null) {
        std::int32_t y = y1 + margy + yOfsSides;
        if (strLsk != Res::Null) drawLabel(strLsk, fntSides, x1 + margx, y, Tf::EV_ST_KEY_LSK, false);
        if (strRsk != Res::Null) drawLabel(strRsk, fntSides, x2 - margx, y, Tf::EV_ST_KEY_RSK, true);
    }
    if (strMsk != Res::Null) {
        BitMapFont* f = Res::getFont(fntCenter);
        Osp::Base::String* s = Res::getStr(strMsk);
        if (f != nullptr && s != nullptr) {
            // Half the text's width left of the bar's middle: with edges 0 and 239 and a text 40
            // wide, 119 - 20 = 99.
            std::int32_t x = ((x1 + x2) >> 1) - (f->getStringWidth(s) >> 1);
            f->drawString(s, G::scr, x, y1 + margy + yOfsCenter, pressed == Tf::EV_ST_KEY_MSK ? argbPressed : argb);
        }
    }
}

std::int32_t SkBar::recorderButton(std::int32_t x, std::int32_t y) {
    // The centres of the buttons in the recorder picture (Res/play, record, stop).
    const struct {
        std::int32_t cx, cy, command;
    } buttons[] = {{164, 222, Str::str_SK_PLAY}, {187, 227, Str::str_SK_RECORD}, {210, 235, Str::str_SK_STOP}};
    // The squares take in their left and top edge but not the right and bottom one: around 187
    // they cover x 177 to 196. They do not overlap in x, so the order of the table does not
    // matter.
    for (const auto& b : buttons)
        if (x >= b.cx - 10 && x < b.cx + 10 && y >= b.cy - 10 && y < b.cy + 10) return b.command;
    return Res::Null;
}

std::int32_t SkBar::update(Event* ev, bool repaint) {
    std::int32_t result = Res::Null;
    Osp::Base::String* t = ev->type;
    Osp::Base::String* st = ev->subType;
    if (t == Tf::EV_T_KEY_PRESS) {
        if (st == Tf::EV_ST_KEY_LSK && strLsk != Res::Null) {
            pressed = st;
            result = strLsk;
        } else if (st == Tf::EV_ST_KEY_MSK && strMsk != Res::Null) {
            pressed = st;
            result = strMsk;
        } else if (st == Tf::EV_ST_KEY_RSK && strRsk != Res::Null) {
            pressed = st;
            result = strRsk;
        }
    } else if (t == Tf::EV_T_KEY_RELEASE) {
        // Clears the highlight whichever soft key is let go, and returns no command: a key fires
        // on its press.
        if (st == Tf::EV_ST_KEY_LSK || st == Tf::EV_ST_KEY_MSK || st == Tf::EV_ST_KEY_RSK) pressed = nullptr;
    } else if (t == Tf::EV_T_POINTER_RELEASE) {
        std::int32_t x = ev->packedX();
        std::int32_t y = ev->packedY();
        struct Key {
            std::int32_t label;
            Osp::Base::String* sub;
        } keys[3] = {{strLsk, Tf::EV_ST_KEY_LSK}, {strMsk, Tf::EV_ST_KEY_MSK}, {strRsk, Tf::EV_ST_KEY_RSK}};
        for (std::int32_t i = 0; i < 3; i++) {
            // A third without a label does not count as hit, so the tap may still be matched with
            // a recorder button below.
            if (keys[i].label == Res::Null) continue;
            if (inThird(i, x, y)) {
                pressed = keys[i].sub;
                result = keys[i].label;
                break;
            }
        }
        // The bar goes first; a recorder button is looked up only when no labelled third was hit,
        // and counts only if a key shows its command now. With Play on no key, a tap on the play
        // button gives Res::Null.
        std::int32_t button = result == Res::Null ? recorderButton(x, y) : Res::Null;
        for (std::int32_t i = 0; i < 3 && button != Res::Null; i++) {
            if (keys[i].label == button) {
                pressed = keys[i].sub;
                result = button;
                break;
            }
        }
    }
    if (repaint) {
        paint(true);
        Tf::flush(G::psSkBg);
    }
    return result;
}

// Moves ownership of the current painters to the s_ fields and installs fresh ones, so that what
// is set from now on leaves the originals alone. The labels are only copied and stay in force
// until the next setStr(). Anything still held from an earlier save() is deleted, so two calls in
// a row lose the first set.
void SkBar::save() {
    s_pressed = pressed;
    s_strLsk = strLsk;
    s_strMsk = strMsk;
    s_strRsk = strRsk;
    delete s_paTxt;
    delete s_paTxt2;
    delete s_psWndBg;
    s_paTxt = Message::paTxt;
    s_paTxt2 = Message::paTxt2;
    s_psWndBg = G::psWndBg;
    Message::paTxt = new PaTextArea();
    Message::paTxt2 = new PaTextArea();
    G::psWndBg = new PaStretcher();
    G::psWndBg->set("/Res/menu_bg_x16y16.png", true, false);
}

void SkBar::restore() {
    // Nothing is held, so the current painters must stay: going on would delete them and leave
    // null pointers.
    if (s_paTxt == nullptr || s_paTxt2 == nullptr || s_psWndBg == nullptr) return;
    delete Message::paTxt;
    delete Message::paTxt2;
    delete G::psWndBg;
    Message::paTxt = s_paTxt;
    Message::paTxt2 = s_paTxt2;
    G::psWndBg = s_psWndBg;
    // Ownership is back with Message and G. Without this, static_dtor() or the next save() would
    // delete painters still in use.
    s_paTxt = s_paTxt2 = nullptr;
    s_psWndBg = nullptr;
    strLsk = s_strLsk;
    strMsk = s_strMsk;
    strRsk = s_strRsk;
    pressed = s_pressed;
}
