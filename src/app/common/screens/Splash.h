#pragma once
// The title picture, shown for three seconds; then the options screen. The middle soft key or a
// click (a release anywhere) skips the wait. Too little free space is said, then the options
// screen follows. Without any sound device (AudioDev::noSoundDevice) the first end of the wait
// says so once before the options screen. When the storage held a recording left by an earlier run, the question
// whether to keep it (KeepTake) comes in place of the options screen.
//
// prepareStorage() runs first of all at start, before the language question: the file names
// are set, the free space checked, the application folder created and the files of an earlier
// run cleared (see there). A data folder that cannot be made ends the application there (the
// error names the folder).

#include "events/State.h"

class Splash : public State {
public:
    Splash();
    ~Splash() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}

    static constexpr std::int32_t SHOW_MS = 3000;

    // Prepares the storage: false when the application folder cannot be had (the error screen,
    // which ends the application, is current then). The processed file of an earlier run is
    // removed; so is anything at the recording's name that is not a folder or a regular file
    // holding more than a header (a link is removed, never followed); such a regular file is a
    // take left behind and stays for the question. Temporaries of writes no running process
    // owns are removed.
    static bool prepareStorage();
    // A take was left behind and is still to be asked about.
    static bool leftTake;

    static void static_ctor() {}
    static void static_dtor() {}

private:
    // What follows the splash: the question about a take left behind, else the options.
    static State* next();
    bool toldNoSound;
};
