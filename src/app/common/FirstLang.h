#pragma once
// The language list of the very first start: the five language names; the focused language
// takes effect on the soft-key labels at once, Select (or activating the focused name) saves it
// and goes on to the splash, Quit ends the application without saving.

#include "State.h"

class FirstLang : public State {
public:
    FirstLang();
    ~FirstLang() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}

    static void static_ctor() {}
    static void static_dtor() {}
};
