#include "Play.h"

#include "AskDiscard.h"
#include "Fx.h"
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
    } else if (ev->type == Tf::EV_T_KEY_PRESS) {
        Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
        Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
        if (ev->subType == Tf::EV_ST_KEY_LEFT) {
            Scroller::scroll(true);
        } else if (ev->subType == Tf::EV_ST_KEY_RIGHT) {
            Scroller::scroll(false);
        }
    } else if (ev->type == Tf::EV_T_POINTER_DRAG) {
        TfCanvas* c = Tf::canvas;
        if (Bounds::contains(Scroller::bounds, c->dragStartX, c->dragStartY))
            Scroller::follow(c->dragX - c->dragOriginX);
    } else if (ev->type == Tf::EV_T_POINTER_RELEASE && Scroller::dragOffset != 0) {
        // The end of a drag of the picture: on to the neighbour, or back.
        std::int32_t dx = Scroller::dragOffset;
        std::int32_t v = Tf::canvas->dragSpeed;
        bool far = dx >= Scroller::bounds->w / 3 || dx <= -(Scroller::bounds->w / 3);
        bool flick = (dx > 0 ? v >= FLICK_SPEED : v <= -FLICK_SPEED) && (dx >= FLICK_MIN || dx <= -FLICK_MIN);
        if (far || flick) {
            Scroller::scroll(dx > 0);
        } else {
            Scroller::slideBack();
        }
    } else if (ev->type == Tf::EV_T_POINTER_RELEASE) {
        std::int32_t x = ev->packedX();
        std::int32_t y = ev->packedY();
        Header::tapArrow(x, y);
    }
}

bool Play::onQuitRequest() { return AskDiscard::askBeforeQuit(this); }
