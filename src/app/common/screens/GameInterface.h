#pragma once
// The host's one handle on the application. A host (the desktop window, or the test host) makes
// one GameInterface, calls AppInit() once, then runs iterations (AppRun() for one dispatch step,
// AppPaintPicture() to convert the back buffer; AppPaint() does both) while Active stays true,
// forwards input and life-cycle changes, and finally calls AppQuit(). Everything runs on the one
// application thread.
//
// Construction makes the application object (every class initialiser runs, in start-up order),
// the 240 x 320 RGB565 picture and the 16-bit graphics on its pixel memory. The destructor calls
// AppQuit() if the host has not, then frees the picture and the graphics.
//
// Device geometry: the phone's 480 x 800 display shows the picture scaled by two at
// (0, 160, 480, 640). devicePointer* convert device pixels to logical coordinates with
// x >> 1 and (y - 160) >> 1 (arithmetic shifts: the band above the picture gives negative y).
// pointer* take logical coordinates (0..239, 0..319; values outside are allowed and hit nothing).
//
// Active: true at start; a screen clears it to end the application (together with
// Tf::dispose()). The host finishes the current iteration (painting included), then calls
// AppQuit().
//
// Frames: the host shows the picture after an iteration, when takeChanges() says it changed,
// and only the changed rectangles. A screen that flushes in the middle of an event and then
// paints over what it flushed (the effect slide's frames) would lose that frame; when the host
// has set a frame presenter, such a frame is converted into the picture and handed to the
// presenter before the event goes on, so the host can show it at its display's pace. The
// picture and its changes are Frames' (screens/Frames.h), the import's rules TakeImport's, and
// what a quit request means each screen's own (State::onQuitRequest).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Frames.h"
#include "TakeImport.h"

class Parlomat;

class GameInterface {
public:
    static constexpr std::int32_t PIC_W = Frames::PIC_W;
    static constexpr std::int32_t PIC_H = Frames::PIC_H;
    static constexpr std::int32_t DEVICE_W = 480;
    static constexpr std::int32_t DEVICE_H = 800;
    static constexpr std::int32_t DEVICE_PIC_Y = 160;
    // The longest recording, as the recording screen's time limit.
    static constexpr std::int32_t MAX_IMPORT_SECONDS = TakeImport::MAX_SECONDS;

    // Game-key codes of the canvas's key callbacks.
    static constexpr std::int32_t KEY_UP = -1;
    static constexpr std::int32_t KEY_DOWN = -2;
    static constexpr std::int32_t KEY_LEFT = -3;
    static constexpr std::int32_t KEY_RIGHT = -4;
    static constexpr std::int32_t KEY_MSK = -5;
    static constexpr std::int32_t KEY_LSK = -6;
    static constexpr std::int32_t KEY_RSK = -7;

    GameInterface();
    ~GameInterface();
    GameInterface(const GameInterface&) = delete;
    GameInterface& operator=(const GameInterface&) = delete;

    // Parlomat::onInit(): the first screen is chosen and painted into the back buffer.
    void AppInit();
    // One iteration: AppRun(), then AppPaintPicture().
    void AppPaint();
    // One dispatch step of the scheduler (at most one due event delivered). Nothing once the
    // application object is gone.
    void AppRun();
    // Converts the back buffer (with the silent-mode question and the volume overlay drawn over
    // it, never into it) into the RGB565 picture.
    void AppPaintPicture();
    // The application is hidden: the canvas's hideNotify() (the scheduler pauses).
    void AppPause();
    // The application is shown again: the silent-mode check; when no question is raised the
    // canvas's showNotify() (the scheduler resumes, pending due times move on by the pause).
    void AppResume();
    // Parlomat::onShutDown() (temporary recordings deleted), then the application object is
    // destroyed (every class finaliser runs). Later calls do nothing.
    void AppQuit();

    // Input in logical coordinates.
    void pointerPressed(std::int32_t x, std::int32_t y);
    void pointerDragged(std::int32_t x, std::int32_t y);
    void pointerReleased(std::int32_t x, std::int32_t y);
    // Input in phone device pixels (converted as above).
    void devicePointerPressed(std::int32_t x, std::int32_t y);
    void devicePointerDragged(std::int32_t x, std::int32_t y);
    void devicePointerReleased(std::int32_t x, std::int32_t y);
    static std::int32_t deviceToLogicalX(std::int32_t x) { return x >> 1; }
    static std::int32_t deviceToLogicalY(std::int32_t y) { return (y - DEVICE_PIC_Y) >> 1; }
    // Game keys (KEY_*; other codes reach the screens as keys without a sub-type).
    void keyPressed(std::int32_t code);
    void keyReleased(std::int32_t code);
    // The mouse wheel, notches > 0 away from the user: where the effect picture's arrows are shown
    // (the play and Live screens) each notch steps the effect (away: the previous one), elsewhere
    // it moves a row in menus (away: up), as the arrow keys do: each notch is an arrow key's press
    // and release, at most 8 at a time (the picture takes one step per slide, as it does for keys
    // pressed faster than it slides, so notches that come in one go step the effect once).
    void wheel(std::int32_t notches);
    // The side volume keys: +1 louder, -1 quieter (a step ends the mute); the Mute key mutes or
    // ends the mute. Each change is kept in the settings (loaded again at the next start) and
    // shown for a second by the volume overlay, drawn over the picture.
    void changeVolume(std::int32_t d);
    void toggleMute();
    // The keys of the pitch effects' tuning: the amount one step up (+1) or down (-1) on the
    // Live screen, and the Natural voice switched on the Live and the play screens (see Live
    // and Play). False when the current screen has no use for them (nothing happens then).
    bool stepPitch(std::int32_t dir);
    bool toggleNatural();

    // The quality of recordings, effects and files (see G::fullQuality): true for full. Before
    // the application runs, the one it will start with: the command line's (setQuality), else
    // the stored one. setQuality() is the command line's choice for this run (not stored; the
    // options list's row switches it again and stores that).
    static bool fullQuality();
    static void setQuality(bool full);

    // Makes samples (mono, rate 8000 or 16000 Hz, at full quality 8000 to 192000 Hz; at most 20 s are used) the current
    // recording, as if just recorded: written as the 16 kHz recording file in the data folder,
    // then post-processed like a fresh recording on the processing screen, which leads to the
    // play screen. Accepted only while acceptsImport(); false (nothing changed) otherwise or
    // when the file cannot be written. cut (or more than 20 s of samples): the file was longer
    // than 20 s; a notice says that only the first 20 s were kept, and its OK starts the
    // processing. When the current take has not been saved, the samples are kept and the
    // discard question is asked first (true: accepted; a No leaves everything as it was).
    bool importRecording(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut = false);
    // Whether an import is taken now: the options or the play screen is current (also while it
    // plays: the playback stops), the scheduler runs and no question is up.
    bool acceptsImport() const;
    // Why a file handed over could not be imported (the reader's kinds of failure).
    using ImportProblem = TakeImport::Problem;
    // Tells the user in the window that the file name (shown as given, usually without its
    // folder) was not imported and why: a notice over the current screen whose OK returns
    // there (to the play screen, not playing, when it was playing). Only while acceptsImport();
    // false (nothing shown) otherwise.
    bool showImportRefused(ImportProblem why, const std::string& name);

    // What became of samples offered as the recording: Taken (as importRecording accepting
    // them), NotNow (not acceptsImport(): the same samples may be offered again later), TooShort
    // (too few to make one 8000 Hz sample; at 16000 Hz a lone sample), Refused (another rate, or
    // the recording file cannot be written or read back).
    using Import = TakeImport::Outcome;
    // importRecording with the reason of a refusal: unless Taken, why holds it as the end of
    // a sentence that can be shown after the file's name ("it is too short: ...", "the
    // recording cannot be written to PATH: the disk is full"); nothing is changed then.
    Import offerRecording(const std::int16_t* samples, std::int32_t count, std::int32_t rate, std::string& why,
                          bool cut = false);

    // The user asks to end the application (closes the window, or a script's quit). True when
    // it may end at once; false when a take none of whose effects has been saved would be lost:
    // the discard question is up then (a playback, an effect job or a recording with sound stops
    // first; a stopped recording goes on to its post-processing after a No), and its Yes
    // ends the application like a screen does (Active cleared), its No goes on.
    bool requestQuit();

    // Whether the discard question is up (asked before a take not saved would be thrown away).
    bool askingToDiscard() const;

    // Whether the system has a sound device at all (true unless the host says otherwise, before
    // the splash ends). Without one the application says so once at start, then works without
    // recording and playback.
    void setSoundDevice(bool present);

    // Opens the Live screen with effect fx selected (0..7; another value keeps the selection), as
    // if Live had been chosen in the options list. Accepted only while the options or the play
    // screen is current and the scheduler runs; false otherwise.
    bool openLive(std::int32_t fx);

    // The native path of a recording saved since the last call (the saving screen's new
    // rec_NNNNN.wav), or empty text. Cheap when nothing was saved: hosts call it after every
    // iteration and report each path to the user.
    std::string takeSavedPath();

    // The resource files that could not be loaded since the last call, each once per file,
    // as sentences for the user ("cannot load the picture /Res/... (PATH): there is no such
    // file"). Cheap when there are none: hosts call it after every iteration and show each.
    std::vector<std::string> takeResourceProblems();

    // How long the host may sleep before the next iteration has work: 0 when an event is due
    // (or shut-down has begun), the milliseconds until the earliest pending event or until the
    // volume overlay goes (whichever comes first; the overlay also while the scheduler is
    // paused), or -1 when nothing is pending (only input or a callback can bring work).
    std::int32_t msUntilDue() const;

    // The RGB565 picture, PIC_W x PIC_H, rows of PIC_W pixels (valid until destruction).
    const std::uint16_t* picture() const;

    // A rectangle of the picture, in its pixels.
    using Rect = Frames::Rect;
    // The most rectangles takeChanges() reports.
    static constexpr std::int32_t MAX_CHANGES = Frames::MAX_CHANGES;
    // Compares the picture with the picture at the previous call and returns the parts that
    // differ as at most MAX_CHANGES rectangles, each a band of rows as wide as the changes in
    // it, top to bottom; empty when nothing changed. The first call reports the whole picture.
    std::vector<Rect> takeChanges();

    // Called, during AppRun(), with the picture holding a frame that a screen flushed and has
    // begun to paint over; null (the default) for none. The presenter shows the frame (it may
    // call takeChanges() and wait for its display) and returns. While a presenter is set, each
    // flush during AppRun() converts its area into the picture; a flush that changes pixels of
    // an area flushed earlier in the same AppRun() calls the presenter first.
    void setFramePresenter(std::function<void()> presenter) { frames_.setPresenter(std::move(presenter)); }
    // The colour the host fills around the picture (Parlomat::pBkgColor), 0xAARRGGBB.
    static std::uint32_t surroundColor();

    // True at start; cleared by a screen that ends the application.
    static bool Active;

private:
    Parlomat* midlet_; // owned; null after AppQuit()
    Frames frames_;
    std::int32_t reportedSaves_ = 0; // saved files already handed out by takeSavedPath()
};
