#pragma once
// The live voice: the microphone goes through the selected effect to the virtual microphone
// "Parlomat microphone" that calls, browsers and games can record from, while this screen is
// current. The effect pictures as on the play screen (FxPicker: horizontal drags, the left and
// right keys and taps on the arrows change the effect), whose steps stop only at the effects
// that can run live, so the virtual microphone always carries the effect shown. Entered with an
// effect selected that cannot run live (Backwards, Fast talker), the screen shows it dimmed
// with "Not available live", and the voice meanwhile passes unchanged.
// Below the picture: the input level, the "Hear myself" switch (the middle soft key or a tap on
// its line; off at every entry) and its level (Up and Down, kept in the settings) with a
// one-line warning to use headphones; for High pitch and Low pitch their amount ("Pitch: x 1.8"
// as designed, else "Pitch: +3 semitones"; the - and + buttons at the end of its line or the
// host's pitch keys step it, G::setSemitones keeps it) and the "Natural voice" switch (a tap on
// its line or the host's Natural key; G::setNaturalVoice keeps it), both empty lines for the
// other effects; then how many applications use the microphone and the added latency, refreshed
// every UPDATE_MS. A change of the amount or the switch reaches the voice as a change of effect
// does (LiveVoice::setVoice: warm-up and cross-fade).
//
// The session is the platform's Osp::Core::LiveSession::current(), started without waiting
// (LiveSession::begin): the panel says "Starting..." until the microphone is there, then what
// the session does ("No microphone", "PipeWire went away; waiting for it to come back", or who
// uses the microphone and the latency). Without a session, or without a PipeWire server, the
// screen shows that live voice needs PipeWire; any other failure (another live voice holding
// the microphone, a stream that failed) shows the session's own reason under "The live voice
// did not start:". Ok leads back to the options. The middle soft key says the switch's state
// ("Hear: off", "Hear: on").
// Back stops the session (the virtual microphone disappears) and returns to the options. The
// voice keeps running while the application is in the background (a call goes on), and the
// session stops when the application ends.

#include <cstdint>
#include <string>

#include "events/State.h"

class LiveVoice;

class Live : public State {
public:
    static constexpr std::int32_t MODE_LIVE = 1;
    static constexpr std::int32_t MODE_NO_LIVE = 2;
    static constexpr std::int32_t UPDATE_MS = 100;
    // The panel under the picture, and the line of the switch in it.
    static constexpr std::int32_t PANEL_X = 4;
    static constexpr std::int32_t PANEL_Y = 146;
    static constexpr std::int32_t PANEL_W = 232;
    static constexpr std::int32_t PANEL_H = 140;
    // The lines of the amount and of the Natural switch, and the amount's two buttons (- then +,
    // BUTTON_W wide, at the end of its line).
    static constexpr std::int32_t PITCH_Y = PANEL_Y + 6 + 3 * 16;
    static constexpr std::int32_t NATURAL_Y = PITCH_Y + 16;
    static constexpr std::int32_t BUTTON_W = 24;
    static constexpr std::int32_t PLUS_X = PANEL_X + PANEL_W - 10 - BUTTON_W;
    static constexpr std::int32_t MINUS_X = PLUS_X - 4 - BUTTON_W;

    Live();
    ~Live() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override;
    // As on the options screen: the discard question when the take is at risk (the voice stops
    // while it is asked; No comes back here and starts it again).
    bool onQuitRequest() override;

    // Everything: background, header, the effect picture (dimmed when not live), the panel and
    // the soft keys; flushes nothing.
    virtual void paintAll();
    // The panel alone, over the background: the meter shows level.
    virtual void paintPanel();
    // The input's peak since the last update into level (falling by a fixed decay per update).
    void takeLevel();
    // Hands the selected effect (or No effect for one that cannot be live) to the voice.
    virtual void applyEffect();
    // Turns "Hear myself" on or off; the switch shows what the session took.
    virtual void setMonitor(bool on);
    // The session did not start, or failed later (hadRun: once the microphone had been there):
    // the reason (the desktop's PipeWire missing, or the session's own sentence under "did not
    // start" or "stopped"), Ok back to the options; stops the session.
    void showFailure(const std::string& reason, bool hadRun);
    // The soft keys: "Hear: off" or "Hear: on" in the middle, Back on the right.
    void setKeys();
    // The running voice on screen: its keys, the picker, the whole picture and the panel, and
    // the first update scheduled.
    void showRunning();
    // Whether (x, y) lies on the line of the switch.
    static bool onSwitch(std::int32_t x, std::int32_t y);
    // The amount's button at (x, y): -1 the - button, +1 the + button, 0 neither.
    static std::int32_t onPitchButton(std::int32_t x, std::int32_t y);
    // Whether (x, y) lies on the line of the Natural switch.
    static bool onNatural(std::int32_t x, std::int32_t y);
    // The selected effect's amount one step up (dir > 0) or down (FxTable::stepSemitones), kept
    // and handed to the voice; nothing for an effect without an amount or at the end of its
    // range. The panel shows it.
    void stepPitch(std::int32_t dir);
    // The Natural voice on or off (for every effect that has one), kept and handed to the voice.
    void switchNatural();
    // The amount's line of effect fx: "Pitch: x 1.8" as designed, else "Pitch: +3 semitones" (a
    // new string, owned by the caller).
    static Osp::Base::String* pitchLine(std::int32_t fx);
    // The tuning of the pitch effects as kept (G::liveVoice) to the voice.
    void applyVoice();
    // The host's pitch keys and Natural key: true when the Live screen runs the live voice and
    // took the key (any effect: an effect without an amount or a Natural voice ignores it).
    static bool pitchKey(std::int32_t dir);
    static bool naturalKey();

    // Commands from outside the window (the desktop's shortcuts, through the host), on the
    // application thread. Each works only while this screen runs the live voice; otherwise, and
    // for an effect that cannot be live, false with the reason in why (English, for the command's
    // caller). On success said tells what is on now ("High pitch", "muted"). The screen shows
    // the change at once.
    static bool remoteEffect(std::int32_t fx, std::string& said);
    // dir +1 the next effect that can be live, -1 the previous one.
    static bool remoteStep(std::int32_t dir, std::string& said);
    // how: 0 unmute, 1 mute, 2 toggle. While muted the microphone carries silence and the panel
    // says "Muted"; every entry of the screen starts unmuted.
    static bool remoteMute(std::int32_t how, std::string& said);
    // A take (mono at rate) into the microphone over the voice; stop ends it.
    static bool remotePlay(const std::int16_t* samples, std::int32_t count, std::int32_t rate, std::string& said);
    static bool remoteStop(std::string& said);
    // Whether the live voice runs, and what it does.
    struct RemoteStatus {
        bool live = false;
        std::int32_t fx = 0;
        bool muted = false;
        bool playing = false;
        std::int32_t semitones = 0; // the effect's amount (G::getSemitones)
        bool natural = false;       // the Natural voice (G::getNaturalVoice)
    };
    static RemoteStatus remoteStatus();
    // Frees what the voice let go of (LiveVoice::collect), while another screen is shown over
    // the running voice (the list of takes).
    static void tend();

    // The left soft key "Takes" shows the saved takes (MyRecordings) over the running voice: the
    // session goes on, a take played there goes into the microphone, and Back returns here.
    bool overTakes;
    // The level of Hear myself in per cent (0..100 in steps of 10), Up and Down on this screen;
    // kept in the settings, given to the session at every entry.
    static constexpr std::int32_t MONITOR_STEP = 10;
    std::int32_t monitorLevel;

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t mode;
    bool started; // this screen started the session, which runs its voice
    bool hadRun;  // the session's microphone has been there since this screen started it
    bool monitor;
    float level;      // the meter's shown level, 0..1 of its scale, taken on each update
    LiveVoice* voice; // owned
};
