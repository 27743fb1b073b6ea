/*
 * Runs the options list, the paged help and the language list as one state, with mode telling
 * which of them the next event belongs to. Each show method paints its whole view, flushes and
 * sets mode; onEvent() feeds the soft keys first, then the menu, and picks the next view or state.
 * The focused row is kept by string id, so it survives a repaint and a visit to another screen.
 */
#include "Options.h"

#include "AskDiscard.h"
#include "FirstLang.h"
#include "G.h"
#include "GameInterface.h"
#include "Header.h"
#include "Main.h"
#include "Menu.h"
#include "Message.h"
#include "Osp/Io/FileRoots.h"
#include "SilentQuestion.h"
#include "SkBar.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/State.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "painters/PaStretcher.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

#include <string>
#include <vector>

namespace {

bool recordingExists() {
    return G::getPlmFolderUri() != nullptr && FileOps::exists(G::getPlmFolderUri(), G::uriPartWavRecorded);
}

// The pages of the help text (split at form feeds), in the current language.
std::vector<Osp::Base::String> helpPages() {
    // "A\fB" gives "A" (from 0, ff 1) and then "B" (from 2, ff -1, so the rest of the text). A
    // text without a form feed is one page; only a missing string gives no pages.
    std::vector<Osp::Base::String> pages;
    const Osp::Base::String* all = Res::getStr(Str::str_HELP_TXT);
    if (all == nullptr) return pages;
    std::int32_t from = 0;
    for (;;) {
        std::int32_t ff = all->IndexOf(u'\f', from);
        pages.push_back(all->SubString(from, ff < 0 ? -1 : ff - from));
        if (ff < 0) break;
        from = ff + 1;
    }
    return pages;
}

} // namespace

std::int32_t Options::helpStrId = Res::Null;

// One id is reserved here and its text replaced for each page, so turning pages adds no further
// string resources.
void Options::static_ctor() { helpStrId = Res::addStr(""); }

Options::Options() : mode(MODE_LIST), focusedStrId(0), helpPage(0) {}
Options::~Options() = default;

Osp::Base::String** Options::getSubscriptions() { return G::eventTypesAllStd; }

void Options::onEnter() { showOptions(); }

void Options::askSilentQuestion() {
    if (!SilentQuestion::asked && SilentQuestion::isSilentMode()) {
        Tf::setPaused(true);
        SilentQuestion::raise();
    }
    // Set whether or not the question was raised just now.
    SilentQuestion::mayAsk = true;
}

void Options::showOptions() {
    paintList();
    Tf::flush();
    mode = MODE_LIST;
    askSilentQuestion();
}

void Options::paintList() {
    Main::paintBgAndFx();
    Header::set(false, false, false, false);
    Header::paint(false);
    bool rec = recordingExists();
    // The size must match the rows filled in below: six fixed ones, and Save as the seventh. A row
    // added to the list needs both numbers raised.
    std::int32_t* ids = newArr<std::int32_t>(rec ? 7 : 6);
    std::int32_t n = 0;
    // The setting on top, above the actions: the list grows upwards from the soft keys, so the
    // actions keep their places.
    const std::int32_t quality = G::fullQuality ? Str::str_MI_QUALITY_FULL : Str::str_MI_QUALITY_CLASSIC;
    ids[n++] = quality;
    ids[n++] = Str::str_SK_RECORD;
    if (rec) ids[n++] = Str::str_MI_SAVE;
    ids[n++] = Str::str_MI_HELP;
    ids[n++] = Str::str_MI_LANGUAGE;
    ids[n++] = Str::str_MI_MY_RECORDINGS;
    ids[n++] = Str::str_MI_LIVE;
    Menu::init(ids);
    deleteArrFunc(ids);
    // Without a recording there is nothing to go back to on the play screen, so the right key
    // becomes Quit; onEvent() tells the two apart by the string id.
    SkBar::setStr(Res::Null, Str::str_SK_SELECT, rec ? Str::str_SK_BACK : Str::str_SK_QUIT);
    SkBar::paint(false);
    // Record has the focus until another row had it.
    Menu::setFocusedStrId(focusedStrId == 0 ? Str::str_SK_RECORD : focusedStrId);
    Menu::paint();
}

void Options::showHelp() { showHelpPage(0); }

std::int32_t Options::helpPageCount() { return static_cast<std::int32_t>(helpPages().size()); }

void Options::showHelpPage(std::int32_t page) {
    std::vector<Osp::Base::String> pages = helpPages();
    std::int32_t n = static_cast<std::int32_t>(pages.size());
    // With three pages, 5 becomes 2 and -1 becomes 0. With no pages, 0 becomes -1: the n > 0 test
    // below then keeps it from being used as an index, and it counts as the last page.
    page = page < 0 ? 0 : page >= n ? n - 1 : page;
    if (mode == MODE_HELP) {
        // Another page: the list underneath again (the box takes the list's window), then the new box.
        paintList();
    }
    auto* text = new Osp::Base::String(n > 0 ? pages[static_cast<std::size_t>(page)] : Osp::Base::String());
    std::int32_t at = text->IndexOf(Osp::Base::String("%s"));
    if (at >= 0) {
        // The folder as the saved message writes a saved file's path: the home folder as "~".
        std::string native;
        if (G::getPlmFolderUri() != nullptr) Osp::Io::FileRoots::toNativePath(*G::getPlmFolderUri(), native);
        Osp::Base::String* folder = Message::pathText(native, G::fntSmall);
        // Only the first "%s" of the page is replaced: its two characters go and the path is put
        // in at the same place. The page is a copy, so the help string keeps its "%s" for the next
        // time, when the folder may be another.
        text->Remove(at, 2);
        text->Insert(*folder, at);
        delete folder;
    }
    Res::replaceStr(helpStrId, text);
    // Of three pages, 0 and 1 get Next and Back, while 2 gets OK alone.
    bool last = page >= n - 1;
    SkBar::setStr(Res::Null, last ? Str::str_SK_OK : Str::str_SK_NEXT, last ? Res::Null : Str::str_SK_BACK);
    SkBar::paint(true);
    Message::setText(helpStrId, G::fntSmall);
    Message::paint();
    Tf::flush();
    helpPage = page;
    // Set last, because the test at the top needs the mode from before this call to know whether a
    // help box is already on the screen.
    mode = MODE_HELP;
}

void Options::showLanguage() {
    Main::paintBgAndFx();
    Header::set(false, false, false, false);
    Header::paint(false);
    Menu::init(Str::str_LangNameIds);
    // The menu index is used as the language index, so the names must stand in the same order as
    // the languages.
    Menu::setFocusedIndex(Res::getCurrLangIndex());
    SkBar::setStr(Res::Null, Str::str_SK_SELECT, Str::str_SK_BACK);
    SkBar::paint(true);
    Menu::paint();
    Tf::flush();
    mode = MODE_LANGUAGE;
}

void Options::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    // The menu gets no events while the help is up, which leaves the arrow keys free for turning
    // pages.
    std::int32_t s = mode == MODE_LIST || mode == MODE_LANGUAGE ? Menu::update(ev) : Res::Null;
    if (mode == MODE_LIST) {
        // Noted at each event, before any row is acted on, so that paintList() finds the row again
        // after a return from another screen.
        focusedStrId = Menu::getFocusedStrId();
        if (s == Str::str_SK_RECORD) {
            // A true result means the discard question has taken over, so the state must not be
            // changed here as well.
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
        } else if (s == Str::str_MI_QUALITY_CLASSIC || s == Str::str_MI_QUALITY_FULL) {
            // The other quality, kept; the row keeps the focus and shows the new one.
            G::forcedQuality = -1;
            // The row shows the quality in use, so selecting Classic turns full quality on and
            // selecting Full turns it off.
            G::setFullQuality(s == Str::str_MI_QUALITY_CLASSIC);
            G::saveQuality();
            // The switched row has a different string id; with the old one the focus would look
            // for a row that is no longer in the list.
            focusedStrId = G::fullQuality ? Str::str_MI_QUALITY_FULL : Str::str_MI_QUALITY_CLASSIC;
            showOptions();
        } else if (l == Str::str_SK_BACK) {
            State::setState(G::statePlay, true, true);
        } else if (l == Str::str_SK_QUIT) {
            if (!AskDiscard::ask(AskDiscard::THEN_QUIT, this)) AskDiscard::go(AskDiscard::THEN_QUIT);
        }
    } else if (mode == MODE_HELP) {
        bool press = ev->type == Tf::EV_T_KEY_PRESS;
        if (l == Str::str_SK_OK || l == Str::str_SK_BACK) {
            showOptions();
        } else if (l == Str::str_SK_NEXT ||
                   (press && (ev->subType == Tf::EV_ST_KEY_RIGHT || ev->subType == Tf::EV_ST_KEY_DOWN))) {
            // On the last page Right and Down do nothing, as only OK leaves it.
            if (helpPage + 1 < helpPageCount()) showHelpPage(helpPage + 1);
        } else if (press && (ev->subType == Tf::EV_ST_KEY_LEFT || ev->subType == Tf::EV_ST_KEY_UP) && helpPage > 0) {
            showHelpPage(helpPage - 1);
        }
    } else if (mode == MODE_LANGUAGE) {
        // The menu itself reported a selection; Select on the soft key is handled separately below
        // and does the same.
        if (s != Res::Null) {
            G::saveCurrentLang();
            // Comes before the soft keys: an event that changed the language is used up by it.
            showOptions();
        } else if (FirstLang::followFocusedLanguage()) {
            // The labels are in the focused language now.
        } else if (l == Str::str_SK_BACK) {
            std::int32_t saved = G::getSavedLang();
            // With no language saved, getSavedLang() gives -1, which is no index, so the first
            // language is taken.
            Res::setCurrLangIndex(saved >= 0 ? saved : 0);
            showOptions();
        } else if (l == Str::str_SK_SELECT) {
            G::saveCurrentLang();
            showOptions();
        }
    }
}

bool Options::onQuitRequest() { return AskDiscard::askBeforeQuit(this); }
