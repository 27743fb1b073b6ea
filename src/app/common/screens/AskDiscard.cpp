/*
 * Puts a yes/no question between a request that would lose an unsaved take and its execution. The
 * static entry points store the choice and the return screen in the single shared instance, then
 * switch to it. onEnter draws the box, and onEvent either hands the stored choice to go or returns
 * to the stored screen. Import samples wait in the same instance until the answer.
 */
#include "AskDiscard.h"

#include <utility>

#include "G.h"
#include "GameInterface.h"
#include "Message.h"
#include "SkBar.h"
#include "TakeImport.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "resources/Res.h"
#include "resources/Str.h"

AskDiscard::AskDiscard() : then(THEN_QUIT), back(nullptr), pendingRate(0), pendingCut(false) {}
AskDiscard::~AskDiscard() = default;

Osp::Base::String** AskDiscard::getSubscriptions() { return G::eventTypesAllStd; }

AskDiscard* AskDiscard::the() { return static_cast<AskDiscard*>(G::stateAskDiscard); }

bool AskDiscard::ask(Then t, State* b) {
    if (!G::takeAtRisk() || the() == nullptr) return false;
    // Reached only with a take at risk; a false result above means nothing was asked and the
    // caller must act itself.
    askAnyway(t, b);
    return true;
}

bool AskDiscard::askBeforeQuit(State* b) { return !ask(THEN_QUIT, b); }

bool AskDiscard::onQuitRequest() { return !G::takeAtRisk(); }

void AskDiscard::askAnyway(Then t, State* b) {
    if (the() == nullptr) return;
    the()->then = t;
    // A null b falls back to the options screen, so No has somewhere to return.
    the()->back = b != nullptr ? b : G::stateOptions;
    State::setState(the(), true, true);
}

bool AskDiscard::askImport(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut, State* b) {
    if (!G::takeAtRisk() || the() == nullptr) return false;
    // Copied before the question goes up, because the answer comes in a later event.
    the()->pending.assign(samples, samples + count);
    the()->pendingRate = rate;
    the()->pendingCut = cut;
    return ask(THEN_IMPORT, b);
}

void AskDiscard::go(Then t) {
    if (t == THEN_RECORD) {
        State::setState(G::stateRecord, true, true);
    } else if (t == THEN_QUIT) {
        GameInterface::Active = false;
        Tf::dispose();
    } else if (the() != nullptr) {
        std::vector<std::int16_t> samples;
        // The swap leaves pending empty and keeps the samples in a local while take() reads them.
        std::swap(samples, the()->pending);
        bool ok = TakeImport::take(samples.data(), static_cast<std::int32_t>(samples.size()), the()->pendingRate,
                                   the()->pendingCut);
        // Not taken and nothing said (an error screen says why): back where the user was.
        if (!ok && State::currState == the()) State::setState(the()->back, true, true);
    }
}

void AskDiscard::onEnter() {
    // Drawn over the picture of the screen underneath, as the silent-mode question is.
    SkBar::setStr(Str::str_SK_YES, Res::Null, Str::str_SK_NO);
    SkBar::paint(true);
    Message::setText(Str::str_DISCARD_RECORDING, G::fntMedium);
    Message::paint();
    Tf::flush();
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
}

void AskDiscard::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    // The safe answer is the default: the middle key (Enter) keeps the take, as No does.
    bool msk = ev->type == Tf::EV_T_KEY_PRESS && ev->subType == Tf::EV_ST_KEY_MSK;
    if (l == Str::str_SK_YES) {
        go(then);
    } else if (l == Str::str_SK_NO || msk) {
        // Refusing an import drops its samples; for the other choices there is nothing of theirs
        // to drop.
        pending.clear();
        State::setState(back, true, true);
    }
}
