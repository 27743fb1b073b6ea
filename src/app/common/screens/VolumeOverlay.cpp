/*
 * Keeps a short-lived volume window as a text, a deadline and a flag, and draws it on request.
 * show() writes all three; msLeft() alone decides whether the time is up, and visible() and
 * paint() both ask it. No timer is involved: the flag drops at the first query after the deadline.
 * The text is fixed at show(), but paint() reads the level and muting afresh, so each volume
 * change needs its own show().
 */
#include "VolumeOverlay.h"

#include "G.h"
#include "audio/AudioDev.h"
#include "fmk/System.h"
#include "painters/PaColor.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextLabel.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

PaStretcher* VolumeOverlay::psWnd = nullptr;
PaTextLabel* VolumeOverlay::plTxt = nullptr;
PaColor* VolumeOverlay::pcStep = nullptr;
std::int32_t VolumeOverlay::strId = Res::Null;
std::int32_t VolumeOverlay::until = 0;
bool VolumeOverlay::shown = false;

namespace {

constexpr std::int32_t WND_W = 164, WND_H = 68, WND_Y = 30;
constexpr std::int32_t TXT_Y = 14;
constexpr std::int32_t STEP_W = 12, STEP_H = 14, STEP_GAP = 4, STEPS_Y = 38;
constexpr std::uint32_t LIT = 0xFFFFFFFF;
constexpr std::uint32_t UNLIT = 0x50505050; // white at 5/16, premultiplied

} // namespace

void VolumeOverlay::static_ctor() {
    // Releases the painters of an earlier call, so that repeated initialisation does not leak
    // them.
    static_dtor();
    psWnd = new PaStretcher();
    psWnd->set("/Res/menu_bg_x16y16.png", true, false);
    plTxt = new PaTextLabel();
    pcStep = new PaColor();
    // The id is reserved once; show() replaces the text behind it.
    strId = Res::addStr("");
    until = 0;
    shown = false;
}

void VolumeOverlay::static_dtor() {
    delete psWnd;
    delete plTxt;
    delete pcStep;
    psWnd = nullptr;
    plTxt = nullptr;
    pcStep = nullptr;
    strId = Res::Null; // the registry owns the string
    shown = false;
}

void VolumeOverlay::show() {
    if (psWnd == nullptr) return;
    Osp::Base::String* text;
    if (AudioDev::muted) {
        text = new Osp::Base::String(*Res::getStr(Str::str_LBL_MUTED));
    } else {
        // A copy is extended, so the shared label resource stays unchanged. Level 60 appends " 60
        // %".
        text = new Osp::Base::String(*Res::getStr(Str::str_LBL_VOLUME));
        text->Append(" ");
        text->Append(AudioDev::volumeLevel);
        text->Append(" %");
    }
    Res::replaceStr(strId, text);
    until = System::currentTimeMillis() + SHOW_MS;
    shown = true;
}

std::int32_t VolumeOverlay::msLeft() {
    if (!shown) return 0;
    // Unsigned subtraction stays right when the clock wraps: until -2147483596 and now 2147483600
    // give 100.
    std::int32_t left = static_cast<std::int32_t>(static_cast<std::uint32_t>(until) -
                                                  static_cast<std::uint32_t>(System::currentTimeMillis()));
    if (left <= 0 || left > SHOW_MS) {
        shown = false; // the time has come (or the clock went back)
        return 0;
    }
    return left;
}

bool VolumeOverlay::visible() { return msLeft() > 0; }

void VolumeOverlay::hide() { shown = false; }

void VolumeOverlay::paint() {
    if (!visible() || G::scr == nullptr) return;
    std::int32_t x = (G::scrB->w - WND_W) / 2;
    Bounds::set(psWnd, x, WND_Y, WND_W, WND_H);
    psWnd->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    plTxt->set(strId, G::fntMedium, LIT, 0, 0);
    Bounds::setPos(plTxt, Bounds::CENTER | Bounds::TOP, psWnd, Bounds::CENTER | Bounds::TOP, 0, TXT_Y);
    plTxt->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    std::int32_t lit = AudioDev::muted ? 0 : AudioDev::volumeLevel / 10;
    std::int32_t rowW = STEPS * STEP_W + (STEPS - 1) * STEP_GAP;
    // Nine steps of 12 and eight gaps of 4 make 140, which leaves 12 on either side of the row.
    std::int32_t sx = x + (WND_W - rowW) / 2;
    for (std::int32_t i = 0; i < STEPS; i++) {
        pcStep->setArgb(i < lit ? LIT : UNLIT);
        // Steps grow from a third of the height to the full height, as a volume wedge.
        std::int32_t h = STEP_H / 3 + (STEP_H - STEP_H / 3) * i / (STEPS - 1);
        // Heights run from 4 through 9 (i = 4) to 14. Taking h off the top keeps all the steps on
        // one base line.
        Bounds::set(pcStep, sx + i * (STEP_W + STEP_GAP), WND_Y + STEPS_Y + STEP_H - h, STEP_W, h);
        pcStep->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    }
}
