#pragma once
// The question "Discard the recording?" (Yes / No), asked before anything that would throw away
// a take none of whose effects has been saved (G::takeAtRisk()): recording anew, quitting,
// closing the window, importing another file. It is drawn like the silent-mode question, over the
// picture of the screen it was asked from: the message box and the soft keys Yes and No. Yes
// (the left key or a tap on its third) discards the take and carries out what was chosen; No
// (the right key, a tap on its third, or the middle key: the safe answer is the default) goes
// back to the screen it was asked from, which paints itself anew, with everything kept. A pause leaves the question up. Made once
// (G::stateAskDiscard).

#include <cstdint>
#include <vector>

#include "events/State.h"

class AskDiscard : public State {
public:
    // What the user chose.
    enum Then : std::int32_t { THEN_RECORD, THEN_QUIT, THEN_IMPORT };

    AskDiscard();
    ~AskDiscard() override;

    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}
    // Asked already: the question stays up (true only when no take is at risk any more).
    bool onQuitRequest() override;

    // When the take is at risk, asks (from the screen back, where No returns) and returns true:
    // the answer does the rest. Otherwise returns false and the caller goes on at once.
    static bool ask(Then then, State* back);
    // What a request to end the application means on a screen that would lose the take: true
    // (end at once) when none is at risk, else the question is asked (No goes back to back) and
    // false.
    static bool askBeforeQuit(State* back);
    // Asks whatever G::takeAtRisk() says (a take still being made).
    static void askAnyway(Then then, State* back);
    // The same for importing samples (mono, at rate; copied; cut: longer than 20 s) in place of
    // the take.
    static bool askImport(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut, State* back);
    // Carries out then: THEN_RECORD the recording screen, THEN_QUIT the end of the application,
    // THEN_IMPORT the samples kept by askImport become the recording.
    static void go(Then then);

    static void static_ctor() {}
    static void static_dtor() {}

    Then then;
    State* back; // not owned
    std::vector<std::int16_t> pending;
    std::int32_t pendingRate;
    bool pendingCut;

private:
    static AskDiscard* the();
};
