#pragma once
// "My recordings": the saved takes of the data folder (rec_NNNNN.wav), newest first, each with its
// name, its length and when it was saved, below two rows that show the folder in the file manager
// ("Open folder") and put its path on the clipboard ("Copy folder path"), through the desktop's
// hooks (Osp::App::DesktopHooks). Up and Down (or a tap) move the focus, which the list follows
// when there are more takes than rows.
//
// On a take the soft keys are Delete, Play (Stop while it plays) and Back. Play plays the take until
// its end, Stop, a pause or leaving the screen; a damaged take (TakeList) is listed with
// "Damaged" and refused on Play with a message. Delete asks "Delete this recording for good?"
// first (Yes / No); Yes removes the file and the list is read anew. The messages (refused, not
// deleted, the path copied or not, the folder not opened, the last two with the folder's path)
// are shown over the list, and OK returns to it. Back leads to the options.
//
// Over the live voice (showOverLive(), the Live screen's Takes key) the list is titled "Into the
// microphone": Play plays the take into the virtual microphone, mixed over the live voice (and
// heard with it when Hear myself is on), Stop ends it, and Back returns to the Live screen, whose
// voice runs on meanwhile.
//
// Made once (G::stateMyRecordings); the list is read anew at every entry.

#include <cstdint>
#include <vector>

#include "audio/TakeList.h"
#include "events/State.h"

class MyRecordings : public State {
public:
    static constexpr std::int32_t MODE_LIST = 1;
    static constexpr std::int32_t MODE_ASK_DELETE = 2;
    static constexpr std::int32_t MODE_MESSAGE = 3;

    // The rows before the takes.
    static constexpr std::int32_t ROW_OPEN_FOLDER = 0;
    static constexpr std::int32_t ROW_COPY_PATH = 1;
    static constexpr std::int32_t FIRST_TAKE_ROW = 2;
    // The panel and its rows (screen coordinates).
    static constexpr std::int32_t PANEL_X = 4;
    static constexpr std::int32_t PANEL_Y = 30;
    static constexpr std::int32_t PANEL_W = 232;
    static constexpr std::int32_t PANEL_H = 254;
    static constexpr std::int32_t ACTION_Y = 40;
    static constexpr std::int32_t ACTION_H = 26;
    static constexpr std::int32_t TAKES_Y = ACTION_Y + 2 * ACTION_H + 8;
    static constexpr std::int32_t TAKE_H = 36;
    static constexpr std::int32_t VISIBLE_TAKES = 5;

    MyRecordings();
    ~MyRecordings() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override;

    // Reads the list anew; the focus stays on the same row number as far as there are rows.
    virtual void reload();
    // Everything: background, title, the panel with its rows, the soft keys; flushes nothing.
    virtual void paintAll();
    // The row (0, 1, or FIRST_TAKE_ROW + the take's index) at (x, y), or -1.
    std::int32_t rowAt(std::int32_t x, std::int32_t y) const;
    // The middle of a row on the screen while it is shown (y -1 when it is scrolled away).
    std::int32_t rowMiddleY(std::int32_t row) const;
    std::int32_t rowCount() const { return FIRST_TAKE_ROW + static_cast<std::int32_t>(takes.size()); }

    // Shows the list over the running live voice (see above).
    static void showOverLive();
    // How often the list looks whether a take played into the microphone has ended.
    static constexpr std::int32_t LIVE_POLL_MS = 100;

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t mode;
    std::vector<TakeList::Take> takes;
    std::int32_t focused;  // a row
    std::int32_t top;      // the first take shown
    std::int32_t playing;  // the take being played, or -1
    std::int32_t msgTitle; // the message's strings (owned when made here), or Res::Null
    std::int32_t msgText;
    bool ownTitle;
    bool overLive; // shown over the live voice: takes go into the microphone

private:
    void setSoftKeys();
    void focus(std::int32_t row);
    void play(std::int32_t take);
    void stopPlaying();
    void openFolder();
    void copyPath();
    void deleteFocused();
    // Shows a message over the list: title (a string id, or a take's name when titleName is
    // not empty), text a new string resource made here.
    void showMessage(std::int32_t title, std::int32_t text, bool ownTitle, std::int32_t mode);
    void freeMessage();
    Osp::Base::String* newTakePath(std::int32_t take) const;
};
