#pragma once
// A screen of the application: a listener with an entry and an exit action. Exactly one state is
// current, and it is the only registered listener, so it alone receives the events it subscribes
// to. Screens change with setState.

#include "Listener.h"

class State : public Listener {
public:
    State();
    ~State() override;

    // Entry action: draws the screen and starts the state's timers.
    virtual void onEnter() = 0;
    // Exit action: cancels what the state scheduled and releases what it holds.
    virtual void onExit() = 0;
    // The user asks to end the application (closes the window, or a script's quit) while this
    // state is current and the scheduler runs: true when it may end at once (the default);
    // false when the state keeps it running for now, typically having put up a question whose
    // answer ends it or goes on.
    virtual bool onQuitRequest() { return true; }

    // Makes next (never null) the current state: unregisters and exits the old one, drops the
    // pending key events (dropKeys) and Update events (dropUpdates), registers next and enters
    // it. TimeOut and EndOfMedia are never dropped here; the states that use them cancel them in
    // their own exit action. May be called from inside onEvent, onEnter or a pause handler.
    static void setState(State* next, bool dropKeys, bool dropUpdates);

    static void static_ctor();
    // Forgets the current state without running its exit action.
    static void static_dtor();

    // The current state; null before the first setState and after class finalisation.
    static State* currState;
};
