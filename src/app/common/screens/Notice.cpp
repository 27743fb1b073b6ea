/*
 * Raises a modal notice over the current picture and leads on to a given screen when OK comes in.
 * show() builds the notice, chains it in front of those made before and makes it current; entering
 * it then dims and paints. The notices stay in that chain after OK and are freed together by
 * static_dtor().
 */
#include "Notice.h"

#include "AskDiscard.h"
#include "G.h"
#include "Main.h"
#include "Message.h"
#include "SkBar.h"
#include "events/Tf.h"
#include "painters/PaStretcher.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

Notice* Notice::made = nullptr;

Notice::Notice(std::int32_t t, std::int32_t x, State* n)
    : title(t), text(x), next(n), freshBackground(false), older(nullptr) {}

Notice::~Notice() { Res::free(text); }

Osp::Base::String** Notice::getSubscriptions() { return G::eventTypesAllStd; }

void Notice::onEnter() {
    std::int32_t barH = Bounds::getHeight(G::psSkBg);
    G::scr->blend(0x80000000u, 0, 0, G::scrB->w, G::scrB->h - barH);
    SkBar::setStr(Res::Null, Str::str_SK_OK, Res::Null);
    SkBar::paint(true);
    Message::setText(title, G::fntMedium, text, G::fntSmall);
    Message::paint();
    Tf::flush();
    // Key events still scheduled from the screen before are dropped, so that they don't answer the
    // notice at once.
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
    Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
}

void Notice::onEvent(Event* ev) {
    if (SkBar::update(ev, true) != Str::str_SK_OK || next == nullptr) return;
    if (freshBackground) Main::paintBgAndFx();
    State::setState(next, true, true);
}

void Notice::show(std::int32_t title, std::int32_t text, State* next, bool freshBackground) {
    auto* n = new Notice(title, text, next);
    n->freshBackground = freshBackground;
    n->older = made;
    made = n;
    State::setState(n, true, true);
}

std::int32_t Notice::newText(const Osp::Base::String& name, std::int32_t id) {
    auto* s = new Osp::Base::String(name);
    // With the name "a.wav" the result is "a.wav", a line feed and the text; with an empty name it
    // is the text alone.
    if (!name.IsEmpty()) s->Append(u'\n');
    Osp::Base::String* t = Res::getStr(id);
    if (t != nullptr) s->Append(*t);
    return Res::addStr(s);
}

void Notice::static_dtor() {
    while (made != nullptr) {
        Notice* o = made->older;
        // The current state must not go on pointing at a notice that is about to be deleted.
        if (State::currState == made) State::currState = nullptr;
        delete made;
        made = o;
    }
}

bool Notice::onQuitRequest() {
    if (!G::takeAtRisk() || next == G::stateProcess) return true; // a take being made
    return AskDiscard::askBeforeQuit(next);
}
