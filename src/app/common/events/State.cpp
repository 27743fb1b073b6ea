/*
 * Swaps the current screen, moving the scheduler's registration and the pending events along with
 * it.
 */
#include "State.h"

#include "Tf.h"

State* State::currState = nullptr;

State::State() = default;
State::~State() = default;

void State::setState(State* next, bool dropKeys, bool dropUpdates) {
    if (currState) {
        Tf::unregisterListener(currState);
        currState->onExit();
    }
    if (dropKeys) {
        Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
        Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
    }
    if (dropUpdates) Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
    // Set and registered before onEnter, which may itself call setState. As onEnter comes last,
    // nothing here undoes such a nested change.
    currState = next;
    Tf::registerListener(next);
    next->onEnter();
}

void State::static_ctor() { currState = nullptr; }

void State::static_dtor() { currState = nullptr; }
