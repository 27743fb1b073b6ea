#pragma once
// The error screen: the current picture dimmed, a fixed message chosen by an error code and an
// OK key that ends the application. Made anew for each fatal error; it stays current until the
// application ends. Codes: 1 heap too low, 2 low memory (no free space, result not written),
// 3 file error, 4 storage not supported (no storage, folder not created), 5 no memory card,
// 6 no access to the audio device; any other: the plain error title.

#include <cstdint>

#include "events/State.h"

class Painter;

class MessageAndQuit : public State {
public:
    explicit MessageAndQuit(std::int32_t code);
    ~MessageAndQuit() override;

    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}
    // A painter reference that is never set: always null.
    virtual Painter* getRoot();

    // Makes a new error screen for code current (the one made before is destroyed at class
    // finalisation, never while it is shown).
    static void show(std::int32_t code);

    static void static_ctor() {}
    static void static_dtor();

    std::int32_t code;
    std::int32_t title; // string ids, Res::Null when not needed
    std::int32_t text;

private:
    Painter* root;
    // The error screens made so far (they stay current until the end).
    static MessageAndQuit* made;
    MessageAndQuit* older;
};
