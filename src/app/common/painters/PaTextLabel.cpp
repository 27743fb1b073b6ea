/*
 * Shows one string in one font and colour inside a rectangle as large as the text measures. The
 * shorter set calls and refresh fill in the stored values and go through the five-argument set,
 * the one place that measures. paintOn looks string and font up again by id but cuts to the size
 * measured earlier, so refresh has to run when the text behind an id changes, or a longer string
 * is cut short.
 */
#include "PaTextLabel.h"

#include "fmk/StrUtils.h"
#include "fmk/StringBuffer.h"
#include "fonts/BitMapFont.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"
#include "resources/Res.h"

PaTextLabel::PaTextLabel() { dynamic_ctor(); }

PaTextLabel::PaTextLabel(std::int32_t s, std::int32_t f, std::uint32_t c, std::int32_t x, std::int32_t y) {
    dynamic_ctor();
    set(s, f, c, x, y);
}

PaTextLabel::~PaTextLabel() { dynamic_dtor(); }

void PaTextLabel::dynamic_ctor() {
    strId = Res::Null;
    fntId = Res::Null;
    argb = 0;
}

void PaTextLabel::dynamic_dtor() {}

void PaTextLabel::set(std::int32_t s, std::int32_t f, std::uint32_t c, std::int32_t x, std::int32_t y) {
    strId = s;
    fntId = f;
    argb = c;
    // With a null id or a missing resource the old width and height stay, while ids, colour and
    // position are still taken over.
    if (s != Res::Null && f != Res::Null) {
        Osp::Base::String* str = Res::getStr(s);
        BitMapFont* font = Res::getFont(f);
        if (str != nullptr && font != nullptr) {
            bounds->w = font->getStringWidth(str);
            bounds->h = font->getLineHeight();
        }
    }
    bounds->x = x;
    bounds->y = y;
}

void PaTextLabel::set(std::int32_t s, Bounds* b) { set(s, fntId, argb, b->x, b->y); }

void PaTextLabel::set(std::int32_t s, std::int32_t f, std::uint32_t c) { set(s, f, c, bounds->x, bounds->y); }

void PaTextLabel::set(std::int32_t s) { set(s, fntId, argb, bounds->x, bounds->y); }

void PaTextLabel::refresh() { set(strId, fntId, argb, bounds->x, bounds->y); }

void PaTextLabel::setPos(std::int32_t x, std::int32_t y) {
    bounds->x = x;
    bounds->y = y;
}

void PaTextLabel::setArgb(std::uint32_t c) { argb = c; }

std::int32_t PaTextLabel::getStrId() { return strId; }
std::int32_t PaTextLabel::getFntId() { return fntId; }
std::uint32_t PaTextLabel::getArgb() { return argb; }

bool PaTextLabel::setBounds(Bounds* b) {
    bounds->x = b->x;
    bounds->y = b->y;
    // The position was just copied, so the answer depends on the size: b has to be exactly as
    // large as the label.
    return Bounds::equals(b, bounds);
}

void PaTextLabel::paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) {
    if (strId == Res::Null || fntId == Res::Null) return;
    Osp::Base::String* str = Res::getStr(strId);
    BitMapFont* font = Res::getFont(fntId);
    if (str == nullptr || font == nullptr) return;
    Bounds* r = Bounds::alloc(bounds);
    r->x += offX;
    r->y += offY;
    // The text origin is kept before r is cut. For a label at x 10 and a clip from x 15, drawing
    // still starts at 10 and the first 5 pixels are cut off.
    std::int32_t tx = r->x;
    std::int32_t ty = r->y;
    Bounds::intersect(r, clip);
    if (Bounds::isValid(r)) {
        PixProps* p = combineProps(props);
        std::uint32_t col = AppImage::applyProps(argb, p);
        font->drawString(str, target, tx, ty, r->x, r->y, r->w, r->h, col);
        p->free();
    }
    r->free();
}

Osp::Base::String* PaTextLabel::toString() {
    StringBuffer sb;
    sb.append("PaTextLabel ");
    StrUtils::appendHexInt(&sb, hashCode());
    sb.append(": ")->append(Res::getStr(strId))->append(", ")->append(fntId)->append(", ");
    StrUtils::appendHexInt(&sb, static_cast<std::int32_t>(argb));
    sb.append(", ")->append(static_cast<GnoObject*>(bounds));
    if (pixProps != nullptr) sb.append(", ")->append(true);
    return sb.toString();
}
