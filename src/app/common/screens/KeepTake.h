#pragma once
// The question "A recording from last time was not saved. Keep it?" (Yes / No), asked once at
// start when the folder holds a recording file that an earlier run left behind (a kill, a crash,
// a power cut: a clean end removes it). It is drawn over the effect picture with the soft keys
// Yes and No. Yes (the left key, a tap on its third, or the middle key) makes that take the
// current recording: a take that was post-processed already (8000 Hz) goes to the play screen as
// it is, a raw one (16000 Hz, also one whose header was never written because the recording
// never stopped) is post-processed first, as a fresh recording is; it is then at risk like any
// take not saved. No (the right key or a tap on its third) deletes the file and goes on to the
// options screen. A file that cannot be read as a take is deleted and the file error said. A
// pause leaves the question up; an end of the application while it is up (closing, a signal)
// keeps the file, so that the next start asks again. Made once (G::stateKeepTake).

#include <cstdint>

#include "events/State.h"

class KeepTake : public State {
public:
    KeepTake();
    ~KeepTake() override;

    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}

    // Makes the file left behind the current recording (see above).
    static void keep();

    static void static_ctor() {}
    static void static_dtor() {}
};
