#include "Options.h"

#include "AskDiscard.h"
#include "FirstLang.h"
#include "G.h"
#include "GameInterface.h"
#include "Header.h"
#include "Main.h"
#include "Menu.h"
#include "Message.h"
#include "SkBar.h"
#include "audio/FileOps.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "fmk/GnoArray.h"
#include "painters/PaStretcher.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

namespace {

bool recordingExists() {
    return G::getPlmFolderUri() != nullptr && FileOps::exists(G::getPlmFolderUri(), G::uriPartWavRecorded);
}

} // namespace

Options::Options() : mode(MODE_LIST), focusedStrId(0) {}
Options::~Options() = default;

Osp::Base::String** Options::getSubscriptions() { return G::eventTypesAllStd; }

void Options::onEnter() { showOptions(); }

void Options::askSilentQuestion() {
    if (!TfCanvas::silentPopupShown && TfCanvas::isSilentMode()) {
        Tf::setPaused(true);
        TfCanvas::raiseSilentQuestion();
    }
    TfCanvas::safeToShowIsSilentPopup = true;
}

void Options::showOptions() {
    Main::paintBgAndFx();
    Header::set(false, false, false, false);
    Header::paint(false);
    bool rec = recordingExists();
    std::int32_t* ids = newArr<std::int32_t>(rec ? 6 : 5);
    std::int32_t n = 0;
    ids[n++] = Str::str_SK_RECORD;
    if (rec) ids[n++] = Str::str_MI_SAVE;
    ids[n++] = Str::str_MI_HELP;
    ids[n++] = Str::str_MI_LANGUAGE;
    ids[n++] = Str::str_MI_MY_RECORDINGS;
    ids[n++] = Str::str_MI_LIVE;
    Menu::init(ids);
    deleteArrFunc(ids);
    SkBar::setStr(Res::Null, Str::str_SK_SELECT, rec ? Str::str_SK_BACK : Str::str_SK_QUIT);
    SkBar::paint(false);
    Menu::setFocusedStrId(focusedStrId);
    Menu::paint();
    Tf::flush();
    mode = MODE_LIST;
    askSilentQuestion();
}

void Options::showHelp() {
    SkBar::setStr(Res::Null, Str::str_SK_OK, Res::Null);
    SkBar::paint(true);
    Message::setText(Str::str_HELP_TXT, G::fntSmall);
    Message::paint();
    Tf::flush();
    mode = MODE_HELP;
}

void Options::showLanguage() {
    Main::paintBgAndFx();
    Header::set(false, false, false, false);
    Header::paint(false);
    Menu::init(Str::str_LangNameIds);
    Menu::setFocusedIndex(Res::getCurrLangIndex());
    SkBar::setStr(Res::Null, Str::str_SK_SELECT, Str::str_SK_BACK);
    SkBar::paint(true);
    Menu::paint();
    Tf::flush();
    mode = MODE_LANGUAGE;
}

void Options::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    std::int32_t s = mode == MODE_LIST || mode == MODE_LANGUAGE ? Menu::update(ev) : Res::Null;
    if (mode == MODE_LIST) {
        focusedStrId = Menu::getFocusedStrId();
        if (s == Str::str_SK_RECORD) {
            if (!AskDiscard::ask(AskDiscard::THEN_RECORD, this)) State::setState(G::stateRecord, true, true);
        } else if (s == Str::str_MI_SAVE) {
            State::setState(G::stateSave, true, true);
        } else if (s == Str::str_MI_HELP) {
            showHelp();
        } else if (s == Str::str_MI_LANGUAGE) {
            showLanguage();
        } else if (s == Str::str_MI_MY_RECORDINGS) {
            State::setState(G::stateMyRecordings, true, true);
        } else if (s == Str::str_MI_LIVE) {
            State::setState(G::stateLive, true, true);
        } else if (l == Str::str_SK_BACK) {
            State::setState(G::statePlay, true, true);
        } else if (l == Str::str_SK_QUIT) {
            if (!AskDiscard::ask(AskDiscard::THEN_QUIT, this)) AskDiscard::go(AskDiscard::THEN_QUIT);
        }
    } else if (mode == MODE_HELP) {
        if (l == Str::str_SK_OK) showOptions();
    } else if (mode == MODE_LANGUAGE) {
        if (s != Res::Null) {
            G::saveCurrentLang();
            showOptions();
        } else if (FirstLang::followFocusedLanguage()) {
            // The labels are in the focused language now.
        } else if (l == Str::str_SK_BACK) {
            std::int32_t saved = G::getSavedLang();
            Res::setCurrLangIndex(saved >= 0 ? saved : 0);
            showOptions();
        } else if (l == Str::str_SK_SELECT) {
            G::saveCurrentLang();
            showOptions();
        }
    }
}

bool Options::onQuitRequest() { return AskDiscard::askBeforeQuit(this); }
