/*
 * Runs the first choice of language as a menu over the ids of the language names. Each event goes
 * to the soft keys and then to the menu, and a moved focus becomes the current language before any
 * key is acted on. Only the select branch stores the choice.
 */
#include "FirstLang.h"

#include "G.h"
#include "GameInterface.h"
#include "Menu.h"
#include "Parlomat.h"
#include "SkBar.h"
#include "events/Tf.h"
#include "painters/PaStretcher.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

bool FirstLang::followFocusedLanguage() {
    if (Menu::getFocusedIndex() == Res::getCurrLangIndex()) return false;
    Res::setCurrLangIndex(Menu::getFocusedIndex());
    SkBar::paint(true);
    Tf::flush(G::psSkBg);
    return true;
}

FirstLang::FirstLang() = default;
FirstLang::~FirstLang() = default;

Osp::Base::String** FirstLang::getSubscriptions() { return G::eventTypesAllStd; }

void FirstLang::onEnter() {
    Menu::init(Str::str_LangNameIds);
    Menu::setBgCol(Parlomat::BKG_FIRST_START);
    SkBar::setStr(Res::Null, Str::str_SK_SELECT, Str::str_SK_QUIT);
    SkBar::paint(true);
    Menu::setFocusedIndex(0);
    Menu::paint();
    Tf::flush();
}

void FirstLang::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    // Taken before Menu::update handles the event, so s == f means that the activated name already
    // had the focus.
    std::int32_t f = Menu::getFocusedStrId();
    std::int32_t s = Menu::update(ev);
    if (followFocusedLanguage()) {
        // The labels are in the focused language now.
    } else if (l == Str::str_SK_QUIT) {
        GameInterface::Active = false;
        Tf::dispose();
    } else if (l == Str::str_SK_SELECT || (s == f && s != Res::Null)) {
        G::saveCurrentLang();
        Parlomat::setBkgColor(Parlomat::BKG_RUNNING);
        State::setState(G::stateSplash, true, true);
    }
}
