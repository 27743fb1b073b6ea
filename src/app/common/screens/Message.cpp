/*
 * Lays out one or two text areas in the shared window painter and draws them. Both setText() forms
 * measure the texts first, size the window from their heights and then place the texts relative to
 * it, so this order matters. paint() uses whatever the last setText() left, and because the window
 * painter in G is shared, it should follow before other code resizes that window. pathText() works
 * apart from this state and only prepares a string whose rows fit TEXT_W.
 */
#include "Message.h"

#include <cstdlib>

#include "G.h"
#include "fonts/BitMapFont.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextArea.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"

PaTextArea* Message::paTxt = nullptr;
PaTextArea* Message::paTxt2 = nullptr;

namespace {

constexpr std::int32_t TEXT_W = Message::TEXT_W;
constexpr std::int32_t WND_W = 220;
constexpr std::int32_t CENTRED = 16;

// 180 x 100, white, centred text, then cut to the height of the laid-out text.
std::int32_t prepare(PaTextArea* a, std::int32_t textId, std::int32_t fntId) {
    a->set(textId, fntId, 0xFFFFFFFF, CENTRED, 0, 0, TEXT_W, 100);
    std::int32_t h = a->getTextHeight();
    Bounds::setSize(a, TEXT_W, h);
    return h;
}

void placeWindow(std::int32_t h) {
    Bounds::setSize(G::psWndBg, WND_W, h);
    Bounds::setPos(G::psWndBg, Bounds::CENTER, G::scrB, Bounds::CENTER, 0, -24);
}

} // namespace

void Message::static_ctor() {
    delete paTxt;
    delete paTxt2;
    paTxt = new PaTextArea();
    paTxt2 = new PaTextArea();
}

void Message::static_dtor() {
    delete paTxt;
    delete paTxt2;
    paTxt = paTxt2 = nullptr;
}

void Message::setText(std::int32_t textId, std::int32_t fntId) {
    std::int32_t h = prepare(paTxt, textId, fntId);
    // Leaves 30 above and below the centred text: a text 40 high gets a window of 100.
    placeWindow(h + 60);
    Bounds::setPos(paTxt, Bounds::CENTER, G::psWndBg, Bounds::CENTER, 0, 0);
    // Marks the second area as unused; otherwise paint() would still draw the text of an earlier
    // message with a heading.
    paTxt2->setText(Res::Null);
}

void Message::setText(std::int32_t titleId, std::int32_t titleFnt, std::int32_t textId, std::int32_t textFnt) {
    std::int32_t h1 = prepare(paTxt, titleId, titleFnt);
    std::int32_t h2 = prepare(paTxt2, textId, textFnt);
    // The 70 is 30 above the heading, 10 between the texts and 30 below. Heights of 20 and 40 give
    // a window of 130, with the heading at 30 to 50 and the text at 60 to 100.
    placeWindow(h1 + h2 + 70);
    constexpr std::int32_t TOP_CENTRE = Bounds::CENTER | Bounds::TOP;
    Bounds::setPos(paTxt, TOP_CENTRE, G::psWndBg, TOP_CENTRE, 0, 30);
    Bounds::setPos(paTxt2, TOP_CENTRE, G::psWndBg, TOP_CENTRE, 0, h1 + 40);
}

void Message::paint() {
    G::psWndBg->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    paTxt->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    if (paTxt2->getText() != Res::Null) paTxt2->paintOn(G::scr, 0, 0, G::scrB, nullptr);
}

Osp::Base::String* Message::pathText(const std::string& native, std::int32_t fntId) {
    std::string p = native;
    const char* home = std::getenv("HOME");
    std::string h = home != nullptr ? home : "";
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    // The prefix must end at a path boundary: with the home /home/user, /home/user/a becomes ~/a,
    // but /home/user2 stays as it is. An unset home or a bare "/" is left out by the size check.
    if (h.size() > 1 && p.compare(0, h.size(), h) == 0 && (p.size() == h.size() || p[h.size()] == '/'))
        p.replace(0, h.size(), "~"); // (not "~" + substr: GCC 12 warns falsely on that, -Wrestrict)
    BitMapFont* font = Res::getFont(fntId);
    auto* out = new Osp::Base::String();
    Osp::Base::String row;
    std::size_t start = 0;
    while (start < p.size()) {
        std::size_t slash = p.find('/', start);
        // A piece keeps its closing slash, so ~/a/b is taken as "~/", "a/" and "b", and a break
        // falls after a slash.
        std::size_t end = slash == std::string::npos ? p.size() : slash + 1;
        Osp::Base::String piece(p.substr(start, end - start).c_str());
        Osp::Base::String longer(row);
        longer.Append(piece);
        // A piece too wide by itself still starts in an empty row, so no blank line is put before
        // it. Without a font nothing can be measured, and the path stays on one row.
        if (!row.IsEmpty() && font != nullptr && font->getStringWidth(&longer) > TEXT_W) {
            out->Append(row);
            out->Append(u'\n');
            row = piece;
        } else {
            row = longer;
        }
        start = end;
    }
    // The loop writes a row only when the next piece does not fit, so the last one is still
    // pending here.
    out->Append(row);
    return out;
}
