#pragma once
// A notice over the screen the user was on: the picture dimmed above the soft-key bar, a heading
// in the medium font above a text in the small font, and an OK key that goes on to the screen
// named when it was raised (back to the same screen, or on to the next step). Pauses leave it
// as it is. Used where the desktop tells what happened to something the user handed over (an
// import refused, or cut to the first 20 seconds).
//
// Made anew for each notice; the text is a string resource of its own (built by the caller in
// the current language); the notices made are destroyed at class finalisation, never while
// shown.

#include <cstdint>

#include "events/State.h"

class Notice : public State {
public:
    // title: a string id; text: a string id that this notice takes over (freed with it).
    Notice(std::int32_t title, std::int32_t text, State* next);
    ~Notice() override;

    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}
    // A notice before the processing of a take lets the application end; else, when the take is
    // at risk, the discard question is up (No goes where OK would).
    bool onQuitRequest() override;

    // Makes a notice current; OK leads to next (not owned). freshBackground: OK first paints the
    // background with the effect picture (Main::paintBgAndFx), for a next screen that draws
    // over it (the processing screen) rather than painting itself whole.
    static void show(std::int32_t title, std::int32_t text, State* next, bool freshBackground = false);
    // A new string resource: the text of id, or name (a file name, shown as it is), a line
    // feed and the text of id when name is not empty.
    static std::int32_t newText(const Osp::Base::String& name, std::int32_t id);

    static void static_ctor() {}
    static void static_dtor();

    std::int32_t title;
    std::int32_t text;
    State* next;
    bool freshBackground;

private:
    static Notice* made;
    Notice* older;
};
