#pragma once
// The language list of the very first start: the five language names; the focused language
// takes effect on the soft-key labels at once, Select (or activating the focused name) saves it
// and goes on to the splash, Quit ends the application without saving.

#include "events/State.h"

class FirstLang : public State {
public:
    FirstLang();
    ~FirstLang() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}

    // In a list of the language names: when the focused name is not the current language, makes
    // it current and repaints the soft keys in it; false when it was current already.
    static bool followFocusedLanguage();

    static void static_ctor() {}
    static void static_dtor() {}
};
