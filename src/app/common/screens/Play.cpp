#include "Play.h"

#include "AskDiscard.h"
#include "Fx.h"
#include "FxPicker.h"
#include "G.h"
#include "Header.h"
#include "Main.h"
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

Play::Play() = default;
Play::~Play() = default;

Osp::Base::String** Play::getSubscriptions() { return G::eventTypesPlay; }

void Play::paintAll() {
    Main::paintBg();
    SkBar::paint(true);
    Header::paint(true);
    Scroller::paint(true);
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
        if (G::getLastPlayedFx() == G::getCurrFx()) {
            State::setState(G::statePlaying, true, true);
            return;
        }
        SkBar::setStr(Res::Null, Res::Null, Res::Null);
        Header::set(false, true, false, false);
        paintAll();
        Process::start(G::fxs[G::getCurrFx()]->wavProc, G::newProcessedPath(), G::statePlaying, this);
    } else if (l == Str::str_SK_QUIT) {
        if (!AskDiscard::ask(AskDiscard::THEN_QUIT, this)) AskDiscard::go(AskDiscard::THEN_QUIT);
    } else if (FxPicker::onEvent(ev) == FxPicker::IGNORED && ev->type == Tf::EV_T_KEY_PRESS) {
        Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
        Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
    }
}

bool Play::onQuitRequest() { return AskDiscard::askBeforeQuit(this); }
