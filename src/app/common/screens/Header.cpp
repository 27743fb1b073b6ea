/*
 * Draws the strip and turns taps on its arrows into key events. set() only stores four flags,
 * which paint() reads, so a change shows at the next paint. paint() and tapArrow() both go through
 * placeArrows(), which keeps the tap areas where the arrows are drawn. init() has to run before
 * these, because they use bounds, and it reads G::scrB and G::fntMedium itself.
 */
#include "Header.h"

#include "Fx.h"
#include "G.h"
#include "Main.h"
#include "events/Tf.h"
#include "fonts/BitMapFont.h"
#include "painters/PaImage.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"
#include "resources/Res.h"

Bounds* Header::bounds = nullptr;
std::int32_t Header::fntFxName = Res::Null;
std::uint32_t Header::argb = 0xFFFFFFFF;
std::int32_t Header::margx = 8;
std::int32_t Header::margyArrows = 2;
std::int32_t Header::margyName = 6;
PixProps* Header::halfOp = nullptr;
bool Header::arrows = false;
bool Header::fxName = false;
bool Header::leftP = false;
bool Header::rightP = false;

void Header::static_dtor() {
    delete bounds;
    delete halfOp;
    bounds = nullptr;
    halfOp = nullptr;
}

void Header::init() {
    // Deleting first lets init() run again without a leak; on the first call both pointers are
    // null and nothing happens.
    delete bounds;
    delete halfOp;
    bounds = new Bounds(0, 0, G::scrB->w, 26);
    fntFxName = G::fntMedium;
    argb = 0xFFFFFFFF;
    margx = 8;
    margyArrows = 2;
    margyName = 6;
    halfOp = new PixProps(256, 256, 128);
    arrows = fxName = leftP = rightP = false;
}

void Header::set(bool a, bool n, bool l, bool r) {
    arrows = a;
    fxName = n;
    leftP = l;
    rightP = r;
}

void Header::placeArrows() {
    std::int32_t y = bounds->y + margyArrows;
    Bounds::setPos(G::piArrowLeftWhite, Bounds::LEFT | Bounds::TOP, bounds->x + margx, y);
    Bounds::setPos(G::piArrowRightWhite, Bounds::RIGHT | Bounds::TOP, bounds->x + bounds->w - margx, y);
}

bool Header::tapArrow(std::int32_t x, std::int32_t y) {
    placeArrows();
    Osp::Base::String* key = nullptr;
    if (Bounds::contains(G::piArrowLeftWhite, x, y)) {
        key = Tf::EV_ST_KEY_LEFT;
    } else if (Bounds::contains(G::piArrowRightWhite, x, y)) {
        key = Tf::EV_ST_KEY_RIGHT;
    }
    if (key == nullptr) return false;
    // The effect is not changed here: the tap arrives later as a key press, so a screen handles
    // arrow taps and real keys in one branch.
    Tf::schedEvent(Tf::EV_T_KEY_PRESS, key, nullptr, 0);
    return true;
}

void Header::paint(bool withBg) {
    if (withBg) Main::paintBg(bounds, nullptr);
    if (arrows) {
        placeArrows();
        G::piArrowLeftWhite->paintOn(G::scr, 0, 0, bounds, leftP ? halfOp : nullptr);
        G::piArrowRightWhite->paintOn(G::scr, 0, 0, bounds, rightP ? halfOp : nullptr);
    }
    std::int32_t nameId = G::fxs[G::getCurrFx()]->nameId;
    if (fxName && nameId != Res::Null) {
        BitMapFont* f = Res::getFont(fntFxName);
        Osp::Base::String* s = Res::getStr(nameId);
        if (f != nullptr && s != nullptr) {
            // Half the strip minus half the text: a strip 240 wide with a name 101 wide gives 120
            // - 50 = 70.
            std::int32_t x = bounds->x + (bounds->w >> 1) - (f->getStringWidth(s) >> 1);
            f->drawString(s, G::scr, x, bounds->y + margyName, argb);
        }
    }
}
