#pragma once
// The title picture, shown for three seconds while the storage is prepared: the file names are
// set, the free space checked, the application folder created and temporary files of an earlier
// run removed; then the options screen. The middle soft key or a click (a release anywhere) skips
// the wait. A data folder that
// cannot be made ends the application (the error names the folder); too little free space is
// said, then the options screen follows. Without any sound device (AudioDev::noSoundDevice) the
// first end of the wait says so once before the options screen.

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

    static void static_ctor() {}
    static void static_dtor() {}

private:
    bool toldNoSound;
};
