/*
 * Asks a yes or no question over a paused screen, borrowing the shared soft key bar and message
 * box for it. raise() puts the screen's own labels and painters aside, paint() and the input
 * handlers use the borrowed ones, and answer() stores the choice, gives them back and resumes the
 * application.
 */
#include "SilentQuestion.h"

#include "G.h"
#include "Message.h"
#include "Osp/System/SettingInfo.h"
#include "SkBar.h"
#include "audio/AudioDev.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/GnoGraphics.h"
#include "pixels/AppImage.h"
#include "resources/Res.h"
#include "resources/Str.h"

SilentQuestion SilentQuestion::instance;
bool SilentQuestion::asked = false;
bool SilentQuestion::mayAsk = false;

bool SilentQuestion::isUp() { return TfCanvas::overlay() == &instance; }

bool SilentQuestion::isSilentMode() {
    bool silent = false;
    Osp::System::SettingInfo::GetValue(Osp::Base::String("SilentMode"), silent);
    return silent;
}

void SilentQuestion::raise() {
    // A second save() would delete the screen's painters it holds and keep the question's in their
    // place.
    if (!isUp()) SkBar::save();
    TfCanvas::setOverlay(&instance);
    asked = true;
}

void SilentQuestion::drop() {
    if (isUp()) TfCanvas::setOverlay(nullptr);
    // Does nothing when nothing is put aside, so drop() without a raise() changes nothing.
    SkBar::restore();
}

void SilentQuestion::paint(TfCanvas& canvas, GnoGraphics* g) {
    // Drawn over a copy: the question never stays in the back buffer.
    AppImage* screen = canvas.screen;
    AppImage copy(screen);
    SkBar::setStr(Str::str_SK_YES, Res::Null, Str::str_SK_NO);
    SkBar::paint(true);
    Message::setText(Str::str_SILENT_DEVICE, G::fntMedium);
    Message::paint();
    Tf::flush();
    std::int32_t w = screen->w;
    // Must come before the back buffer is put back, or the question would not be in the pixels
    // drawn.
    g->drawRGB(screen->pixels, 0, w, 0, 0, w, screen->h, false);
    screen->set(&copy);
}

void SilentQuestion::keyPressed(TfCanvas& canvas, std::int32_t code) {
    if (code == -5 || code == -6) answer(canvas, true);
    if (code == -7) answer(canvas, false);
}

void SilentQuestion::pointerReleased(TfCanvas& canvas, std::int32_t x, std::int32_t y) {
    Event ev(Tf::EV_T_POINTER_RELEASE, nullptr, nullptr, 0);
    ev.x = x;
    ev.y = y;
    // The bar the answer repaints belongs to the question, not to the screen underneath.
    AppImage copy(canvas.screen);
    std::int32_t l = SkBar::update(&ev, true);
    canvas.screen->set(&copy);
    // A tap on neither label, as in the middle third, leaves the question up.
    if (l == Str::str_SK_YES || l == Str::str_SK_NO) answer(canvas, l == Str::str_SK_YES);
}

void SilentQuestion::answer(TfCanvas& canvas, bool yes) {
    AudioDev::isSilent = !yes;
    drop();
    canvas.showNotify();
}
