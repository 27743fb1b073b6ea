#pragma once
// The hub screen: a list of Quality (Classic or Full: selecting it switches to the other and keeps
// it in the settings), Record, Save (while a recording exists), Help, Language, My recordings and
// Live; the help text, in pages (Next, Right or Down the next one, Left or Up the one before, Back
// or the last page's OK the list again) that name the data folder in use as the saved message
// writes it; and the language list, where the focused language takes effect at once, Select keeps
// it and Back restores the saved one. My recordings lists the saved takes, Live opens the live
// voice. The right soft key leads back to the play screen while a
// recording exists, else it ends the application. The silent-mode question is raised here the
// first time the screen is shown while the sound is to be silent.

#include <cstdint>

#include "events/State.h"

class Options : public State {
public:
    static constexpr std::int32_t MODE_LIST = 1;
    static constexpr std::int32_t MODE_HELP = 2;
    static constexpr std::int32_t MODE_LANGUAGE = 3;

    Options();
    ~Options() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}
    // The discard question when the take is at risk (No comes back here).
    bool onQuitRequest() override;
    virtual void showOptions();
    // Paints the list (with Save while a recording exists) and its soft keys; flushes nothing.
    void paintList();
    virtual void showHelp();
    // A page of the help (clamped to the pages there are) over the options list.
    void showHelpPage(std::int32_t page);
    // The help's pages in the current language, the data folder written into them.
    static std::int32_t helpPageCount();
    virtual void showLanguage();

    // Raises the silent-mode question when the sound is to be silent and it has not been asked
    // in this foreground period; from now on it may also be asked on resume.
    static void askSilentQuestion();

    static void static_ctor();
    static void static_dtor() {}

    std::int32_t mode;
    std::int32_t focusedStrId;
    std::int32_t helpPage;
    static std::int32_t helpStrId; // the shown page, a string resource of its own
};
