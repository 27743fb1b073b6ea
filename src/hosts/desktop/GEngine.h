#pragma once
// The desktop host of the application: it owns the GameInterface for the life of the program and
// drives it from SDL's event queue. Each loop iteration is an SDL user event the host posts to
// itself, so input and window events queued meanwhile are handled between iterations; one
// iteration is one dispatch step of the scheduler. While an event is due the iterations run back
// to back; otherwise the host sleeps (SdlWake::waitEvent) until the next due time, the next input
// or a platform callback. The picture is converted at most once per display refresh after
// the iterations, and presented only when it changed (only the changed bands go to the window).
// Whatever may have changed it is looked at: an iteration, input, a platform callback (a device's
// news, a job's end) and a time coming with nothing else due (the volume overlay going after its
// second), so a change no input follows is shown as soon as it is made.
// A frame a screen flushes in the middle of an event and then paints over (the effect slide)
// is presented before the event goes on, one display refresh after the one before: the slide
// takes as many refreshes as it has frames.
//
// PARLOMAT_FRAME_LOG=FILE writes a line per present ("MS present X,Y,WxH ..." or "MS present
// whole", milliseconds since the start) and per press, release and key (a phone key, a volume
// key, M, F11) of the user or a script, for measuring what reaches the display and when.
//
// Life cycle: a minimised or hidden window is no interruption: recording, processing and playing
// go on, only presenting stops until the window shows again. What really interrupts (the system
// sending the application to the background, a script's background step) pauses it (AppPause)
// and ends the chain of loop events; coming back resumes it (AppResume: the silent-mode check) and
// posts one loop event. Keyboard focus does not matter. When a screen ends the application the
// iteration still paints and presents, then the host quits. Closing the window and a script's
// quit ask the application first (GameInterface::requestQuit: a take not saved is asked about);
// SIGINT and SIGTERM (SDL's quit event, and HostSignals between two steps of a script) end it at
// once. AppQuit runs before run() returns. Input presents the picture again even when no
// iteration follows.
//
// The caller starts SDL's video and event subsystems, installs the audio backend and SdlWake
// before, and removes them after run().

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HostScript.h"
#ifdef PARLOMAT_HAVE_DBUS
#include <atomic>

#include "dbus/BusMailbox.h"
#include "dbus/BusService.h"
#endif
#include "screens/GameInterface.h"
#include "sdl/SdlKeyMap.h"

union SDL_Event;

namespace Osp::Sdl {
class SdlWindow;
}

class GEngine {
public:
    explicit GEngine(Osp::Sdl::SdlWindow& window);
    ~GEngine();
    GEngine(const GEngine&) = delete;
    GEngine& operator=(const GEngine&) = delete;

    // Whether there is a sound system at all (true unless told); the application says so at start.
    void setSoundDevice(bool present) { sound_ = present; }
    // Timed input to play (kept by the caller until run() returns).
    void setScript(const HostScript* script) {
        script_ = script;
        cursor_ = HostScript::Cursor(script);
    }
    // A file to import as soon as the application accepts one (the options or the play screen
    // is current): read now (a failure is reported on standard error at once), then handed over,
    // or its refusal shown in the window, as for a file dropped on it.
    void setImport(const std::string& path);
    // Opens the Live screen with effect fx (-1: the selected one) as soon as the application
    // accepts it (the options or the play screen is current).
    void setLive(std::int32_t fx);
    // Runs the application until it ends; returns the exit status (0, or 1 when a script step
    // failed or an error that ends the application was shown). A script runs at most kScriptBurst actions without waits before the loop handles
    // its events again.
    int run();

    // A file read for import: its samples (16 kHz mono, at full quality at its own rate from
    // 16 kHz on, else 48 kHz; at most 20 s) or why it cannot be.
    struct Import {
        std::string path;
        bool ok = false;
        std::vector<std::int16_t> samples;
        std::int32_t rate = kImportRate;
        bool cut = false; // longer than 20 s: only the start was kept
        GameInterface::ImportProblem problem = GameInterface::ImportProblem::NotAudio;
        std::string error; // the reason in English, without the file's name (the messages give it)
    };
    // Reads any audio file the shared reader knows; only a regular file (opened without
    // blocking: a pipe, a device or a socket is refused as unreadable, never waited on).
    static Import readAudioFile(const std::string& path);

    // The canvas's game-key code of a phone key (0 for the volume keys and none).
    static std::int32_t gameKey(Osp::Sdl::SdlKeyMap::Key k);

    static constexpr std::int32_t kImportRate = 16000;
    static constexpr std::int32_t kScriptBurst = 256;
    // How much later than the display's pace a present may come to join the next due event's.
    static constexpr std::int32_t kPresentJoinMs = 4;
    static constexpr double kImportMaxSeconds = 20.0;

private:
    using Clock = std::chrono::steady_clock;

    void handle(const SDL_Event& e);
    void iteration();
    void afterEvents();
    std::int32_t waitMs() const;
    void postLoop();
    void pause();
    void resume();
    void hide();
    void show();
    void requestQuit();
    void present(bool now);
    void presentChanges(Clock::time_point t);
    void presentFlushed();
    void logLine(const char* what, const std::vector<GameInterface::Rect>* rects);
    void runScript();
    void tryImport();
    void tryLive();
    // Hands a file read for import over (true), or shows its refusal (true); false when the
    // application takes no import now.
    bool offer(Import& im);
    void importDropped(const std::string& path);
    void reportSaves();
    void reportProblems();
#ifdef PARLOMAT_HAVE_DBUS
    // The commands of the session bus (see dbus/BusCommand.h), run on this thread between two
    // iterations: Import as a file handed over, the others on the Live screen.
    void startBus();
    void serveBus();
    Osp::Dbus::BusReply runCommand(const Osp::Dbus::BusCommand& c);
    void noteStatus();
    Osp::Dbus::BusMailbox mailbox_;
    Osp::Dbus::BusService bus_;
    // What the bus thread reads for the properties.
    std::atomic<std::int32_t> busFx_{0};
    std::atomic<bool> busLive_{false}, busMuted_{false}, busPlaying_{false}, busNatural_{false};
    std::atomic<std::int32_t> busSemitones_{0};
#endif

    Osp::Sdl::SdlWindow& window_;
    const HostScript* script_ = nullptr;
    HostScript::Cursor cursor_;
    Clock::time_point scriptNextAt_{};

    std::unique_ptr<GameInterface> gi_;
    std::uint32_t loopType_ = 0;
    bool loopPosted_ = false;
    bool hidden_ = false; // the window shows nothing: no presenting
    bool paused_ = false; // the application is paused: no iterations
    bool stop_ = false;
    bool mouseDown_ = false;
    bool sound_ = true;
    int status_ = 0;

    bool dirty_ = true;  // an iteration or the window may have changed what is shown
    bool redraw_ = true; // the window needs the whole picture again even if it has not changed
    Clock::time_point lastPresent_{};
    Clock::time_point started_{};
    std::FILE* frameLog_ = nullptr; // owned; PARLOMAT_FRAME_LOG

    Import import_;
    bool importPending_ = false;
    bool livePending_ = false;
    std::int32_t liveFx_ = -1;
};
