/*
 * Lets the user pick an effect, switch its natural voice on or off, and start playback. Events go
 * to the soft keys first, then to the effect picker, and only what the picker ignores can reach
 * the switch. The switch is painted over the effect picture, so each repaint of the picture has to
 * be followed by paintNatural() before the flush.
 */
#include "Play.h"

#include "AskDiscard.h"
#include "Fx.h"
#include "FxPicker.h"
#include "G.h"
#include "Header.h"
#include "Main.h"
#include "PanelDraw.h"
#include "Process.h"
#include "Scroller.h"
#include "SkBar.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "painters/PaImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "voice/FxTable.h"

namespace {

// The switch's text: "Natural voice: On" or "Off".
Osp::Base::String naturalText() {
    Osp::Base::String t(*Res::getStr(Str::str_VOICE_NATURAL));
    t.Append(": ");
    t.Append(*Res::getStr(G::getNaturalVoice() ? Str::str_LIVE_ON : Str::str_LIVE_OFF));
    return t;
}

} // namespace

Play::Play() = default;
Play::~Play() = default;

Osp::Base::String** Play::getSubscriptions() { return G::eventTypesPlay; }

void Play::paintAll() {
    Main::paintBg();
    SkBar::paint(true);
    Header::paint(true);
    Scroller::paint(true);
    paintNatural();
}

// The box is measured from the current text, so painting and hit test agree only while the setting
// is unchanged. A text 84 wide gives w 100, and on a buffer 240 wide x is 70.
void Play::naturalBox(std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h) {
    const Osp::Base::String t = naturalText();
    w = PanelDraw::width(&t, G::fntSmall) + 16;
    h = NATURAL_H;
    x = (G::scrB->w - w) / 2;
    y = NATURAL_Y;
}

void Play::paintNatural() {
    if (!FxTable::hasNatural(G::getCurrFx())) return;
    std::int32_t x, y, w, h;
    naturalBox(x, y, w, h);
    const bool on = G::getNaturalVoice();
    PanelDraw::fill(0xFFFFFFFF, x, y, w, h);
    // Inset by one pixel on each side, which leaves the white fill beneath as a frame.
    PanelDraw::fill(on ? 0xFF2E8B57 : 0xFF3C4650, x + 1, y + 1, w - 2, h - 2);
    const Osp::Base::String t = naturalText();
    PanelDraw::text(&t, G::fntSmall, x + 8, y + 2, 0xFFFFFFFF);
}

bool Play::onNatural(std::int32_t px, std::int32_t py) {
    if (!FxTable::hasNatural(G::getCurrFx())) return false;
    std::int32_t x, y, w, h;
    naturalBox(x, y, w, h);
    // The right and bottom edges are outside: with x 70 and w 100, the columns 70 to 169 count.
    return px >= x && px < x + w && py >= y && py < y + h;
}

bool Play::naturalKey() {
    // While another screen is current, or for an effect without the switch, nothing is changed or
    // painted, and false tells the caller so.
    if (State::currState != G::statePlay || !FxTable::hasNatural(G::getCurrFx())) return false;
    G::setNaturalVoice(!G::getNaturalVoice());
    // The box's width follows its text: the picture under it first.
    Scroller::paint(true);
    paintNatural();
    Tf::flush();
    return true;
}

void Play::onEnter() {
    SkBar::setStr(Str::str_SK_OPTIONS, Str::str_SK_PLAY, Str::str_SK_QUIT);
    Header::set(true, true, false, false);
    FxPicker::begin(false);
    paintAll();
    Tf::flush();
}

void Play::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    if (l == Str::str_SK_OPTIONS) {
        State::setState(G::stateOptions, true, true);
    } else if (l == Str::str_SK_PLAY) {
        // The effect played last needs no new processing, so playback starts at once.
        if (G::getLastPlayedFx() == G::getCurrFx()) {
            State::setState(G::statePlaying, true, true);
            return;
        }
        // The keys and the header are changed and painted before the processing starts, so no
        // soft-key label is offered meanwhile.
        SkBar::setStr(Res::Null, Res::Null, Res::Null);
        Header::set(false, true, false, false);
        paintAll();
        Process::start(G::fxs[G::getCurrFx()]->wavProc, G::newProcessedPath(), G::statePlaying, this);
    } else if (l == Str::str_SK_QUIT) {
        if (!AskDiscard::ask(AskDiscard::THEN_QUIT, this)) AskDiscard::go(AskDiscard::THEN_QUIT);
    } else {
        // Read before the picker sees the event, since handling a release may change the offset.
        const bool dragged = Scroller::dragOffset != 0;
        const FxPicker::Result r = FxPicker::onEvent(ev);
        if (r == FxPicker::IGNORED && ev->type == Tf::EV_T_KEY_PRESS) {
            Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
            // Only a release the picker ignored can toggle the switch, so a drag that ends over
            // the box does not.
            Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
        } else if (r == FxPicker::IGNORED && ev->type == Tf::EV_T_POINTER_RELEASE &&
                   onNatural(ev->packedX(), ev->packedY())) {
            naturalKey();
        } else if (r == FxPicker::STEPPED ||
                   (r == FxPicker::TAKEN && dragged && ev->type == Tf::EV_T_POINTER_RELEASE)) {
            // At rest on an effect: its switch, if it has one.
            paintNatural();
            Tf::flush();
        }
    }
}

bool Play::onQuitRequest() { return AskDiscard::askBeforeQuit(this); }
