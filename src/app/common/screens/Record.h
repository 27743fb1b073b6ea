#pragma once
// Prepares the recorder on the recording file and waits for the user to start. Back (or a pause)
// stops the recorder, removes the recording file and returns to the options screen.

#include "events/State.h"

class Record : public State {
public:
    Record();
    ~Record() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}

    // Deletes name in the application folder if it is there; false when it is there and cannot
    // be deleted.
    static bool removeIfThere(Osp::Base::String* name);
    // Stops the recorder (result ignored) and deletes the recording file if it exists.
    static void stopAndDiscard();

    static void static_ctor() {}
    static void static_dtor() {}
};
