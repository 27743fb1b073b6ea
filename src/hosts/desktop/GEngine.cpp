/*
 * Runs the desktop program's event loop around one GameInterface. AppRun is called only when an
 * event of the loop's own type comes out of SDL's queue; iteration() queues the next one while
 * more is due, so input gets its turn in between, and otherwise the loop sleeps for waitMs().
 * dirty_ says that the picture may have changed and redraw_ that the window needs all of it;
 * present() shows either no faster than the display refreshes. Script steps, bus commands and
 * waiting files are served from the same loop, since they use gi_, which exists only inside run().
 */
#include "GEngine.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "HostSignals.h"
#include "audiofile/AudioFileReader.h"
#include "png/PngFile.h"
#include "screens/GameInterface.h"
#include "screens/Live.h"
#include "screens/MessageAndQuit.h"
#include "voice/FxTable.h"

#include "Osp/App/CallbackQueue.h"
#include "sdl/SdlKeyMap.h"
#include "sdl/SdlWake.h"
#include "sdl/SdlWindow.h"

using Osp::Sdl::SdlKeyMap;

// Gives 0 for a key that has no game code; handle() takes that 0 as "not a game key" and passes
// nothing on.
std::int32_t GEngine::gameKey(SdlKeyMap::Key k) {
    switch (k) {
    case SdlKeyMap::Key::Up: return GameInterface::KEY_UP;
    case SdlKeyMap::Key::Down: return GameInterface::KEY_DOWN;
    case SdlKeyMap::Key::Left: return GameInterface::KEY_LEFT;
    case SdlKeyMap::Key::Right: return GameInterface::KEY_RIGHT;
    case SdlKeyMap::Key::MiddleSoft: return GameInterface::KEY_MSK;
    case SdlKeyMap::Key::LeftSoft: return GameInterface::KEY_LSK;
    case SdlKeyMap::Key::RightSoft: return GameInterface::KEY_RSK;
    default: return 0;
    }
}

// When the variable is not set or the file cannot be opened, frameLog_ stays null and logLine()
// does nothing.
GEngine::GEngine(Osp::Sdl::SdlWindow& window) : window_(window) {
    if (const char* log = std::getenv("PARLOMAT_FRAME_LOG")) frameLog_ = std::fopen(log, "w");
}

GEngine::~GEngine() {
    if (frameLog_) std::fclose(frameLog_);
}

void GEngine::logLine(const char* what, const std::vector<GameInterface::Rect>* rects) {
    if (!frameLog_) return;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    std::fprintf(frameLog_, "%.2f %s", ms, what);
    if (rects)
        for (const GameInterface::Rect& r : *rects) std::fprintf(frameLog_, " %d,%d,%dx%d", r.x, r.y, r.w, r.h);
    std::fputc('\n', frameLog_);
}

// The file is read at once but only offered by tryImport(), once a screen accepts it. A failed
// read is left pending too, so that the window can show the refusal and not only standard error.
void GEngine::setImport(const std::string& path) {
    import_ = readAudioFile(path);
    if (!import_.ok)
        std::fprintf(stderr, "parlomat: cannot import %s: %s\n", HostScript::escaped(path).c_str(),
                     HostScript::escaped(import_.error).c_str());
    importPending_ = true;
}

GEngine::Import GEngine::readAudioFile(const std::string& path) {
    Import im;
    im.path = path;
    using F = AudioFileReader::Failure;
    using P = GameInterface::ImportProblem;
    // Only a regular file is imported: a pipe, a device or a socket would hold the loop (its open
    // waits for a writer, its reading for data). The name is opened once, without blocking, and
    // read through that descriptor, so that nothing put at the name meanwhile is read instead.
    std::string readPath = path;
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    // When the open fails or finds a folder, readPath keeps the plain name, and readMono works out
    // from it which failure to report.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            im.problem = P::Unreadable;
            im.error = "it is not a regular file (a pipe, a device or a socket)."; // the messages name the file
            return im;
        }
        // Opening this path reaches the file behind the descriptor, whatever the name has come to
        // mean since. The descriptor must therefore stay open until readMono has returned.
        readPath = "/proc/self/fd/" + std::to_string(fd);
    }
    AudioFileReader::Outcome o;
    const bool full = GameInterface::fullQuality();
    im.ok = AudioFileReader::readMono(readPath, full ? AudioFileReader::FULL_RATE : kImportRate, kImportMaxSeconds,
                                      im.samples, im.error, &o);
    if (fd >= 0) ::close(fd);
    // With FULL_RATE the rate depends on the file, so it is known only from the outcome;
    // offerRecording() needs it with the samples.
    if (im.ok) im.rate = o.rate;
    // The sentence readMono leaves in im.error names the path it was given, perhaps
    // /proc/self/fd/7, which would mean nothing to the user; the bare reason replaces it.
    if (!im.ok) im.error = o.reason + "."; // the messages name the file themselves
    im.cut = o.cut;
    // A successful read also ends in the default case. That does no harm, because offer() looks at
    // problem only when ok is false.
    switch (o.failure) {
    case F::Missing: im.problem = P::Missing; break;
    case F::Folder: im.problem = P::Folder; break;
    case F::Unreadable: im.problem = P::Unreadable; break;
    case F::Empty: im.problem = P::Empty; break;
    case F::Damaged: im.problem = P::Damaged; break;
    default: im.problem = P::NotAudio; break;
    }
    return im;
}

// Returns the program's exit status: 1 when no event type is left, when a script step failed to
// write its file or after a fatal message, else 0.
int GEngine::run() {
    loopType_ = SDL_RegisterEvents(1);
    if (loopType_ == static_cast<std::uint32_t>(-1)) {
        std::fprintf(stderr, "parlomat: SDL has no event type left for the main loop\n");
        return 1;
    }
    started_ = Clock::now();
    gi_ = std::make_unique<GameInterface>(); // every class initialiser runs
    gi_->setFramePresenter([this] { presentFlushed(); });
    gi_->setSoundDevice(sound_);
    gi_->AppInit();
    reportProblems();
    scriptNextAt_ = Clock::now();
#ifdef PARLOMAT_HAVE_DBUS
    startBus();
#endif
    // Queues the first iteration; from here on iteration() and afterEvents() keep the chain going.
    postLoop();
    while (!stop_) {
        // A signal ends the loop before the next wait, without the question that requestQuit() may
        // ask.
        if (HostSignals::received() != 0) break;
        SDL_Event e;
        std::int32_t timeout = waitMs();
        // False means that the time ran out with no event. The wait may have ended for a picture,
        // a script step or something the application has due, and afterEvents() looks at each.
        if (Osp::Sdl::SdlWake::waitEvent(e, timeout))
            handle(e);
        else
            dirty_ = true; // a time came (the volume overlay going, a script's step): shown if it changed
        if (!stop_) afterEvents();
    }
#ifdef PARLOMAT_HAVE_DBUS
    bus_.stop();
#endif
    gi_->AppQuit(); // temporary files deleted, class finalisers
    gi_.reset();
    // Ended by an error that leaves nothing usable (the data folder cannot be made): a failure.
    if (MessageAndQuit::fatalShown && status_ == 0) status_ = 1;
    return status_;
}

// Keeps at most one loop event in the queue: loopPosted_ stays true until handle() takes the event
// out. If SDL does not accept the push the flag stays false, so the next call tries again.
void GEngine::postLoop() {
    if (loopPosted_) return;
    SDL_Event e;
    SDL_zero(e);
    e.type = loopType_;
    loopPosted_ = SDL_PushEvent(&e) == 1;
}

// One step of the application: waiting callbacks first, so that AppRun sees their effect, then
// what the step produced is reported. The next step is queued rather than run in a loop here,
// which lets input already waiting in the queue be handled between two steps.
void GEngine::iteration() {
    if (paused_) return; // the chain ends; the next foreground starts it again
    Osp::App::DispatchPendingCallbacks();
    gi_->AppRun();
    dirty_ = true;
    reportSaves();
    reportProblems();
    if (!GameInterface::Active) {
        // Passes over the refresh pace, because after stop_ there is no later turn in which to
        // show the picture.
        present(true); // the last picture is still shown
        stop_ = true;
        return;
    }
    // The import goes first: tryLive() holds back while a file is still waiting to be offered.
    tryImport();
    tryLive();
    if (gi_->msUntilDue() == 0) postLoop();
    present(false);
}

// Runs after each event or timeout that has not stopped the loop. The script goes first because
// its steps, like input, can make something due at once, which the check below then turns into an
// iteration.
void GEngine::afterEvents() {
    runScript();
    if (stop_) return;
#ifdef PARLOMAT_HAVE_DBUS
    serveBus();
#endif
    if (!paused_ && gi_->msUntilDue() == 0) postLoop();
    // An iteration about to run presents after it, with what it painted.
    if (!loopPosted_) present(false);
}

// The longest the loop may sleep: the earliest of the application's next due time, the next
// allowed present and the next script step. -1 means no limit, and a queued loop event means no
// wait at all. With nothing due, a dirty picture, a refresh of 16 ms and the last present 10 ms
// ago, the result is 6.
std::int32_t GEngine::waitMs() const {
    if (loopPosted_) return 0;
    std::int32_t t = paused_ ? -1 : gi_->msUntilDue();
    auto earlier = [&t](Clock::duration d) {
        // Rounded up, so 5.3 ms becomes 6. Rounded down, the loop would wake before the time, find
        // nothing allowed yet and spin with waits of 0 until it came.
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
        // A time already past gives 0, and the upper bound of 1073741824 ms (about 12 days) keeps
        // the value within 32 bits.
        std::int32_t v = static_cast<std::int32_t>(std::clamp<decltype(ms)>(ms, 0, 1 << 30));
        if (t < 0 || v < t) t = v;
    };
    Clock::time_point now = Clock::now();
    if (dirty_ && !hidden_) {
        // An event due a little after the present's time (the next frame of an animation): its
        // iteration presents, a newer picture and one wakeup instead of two.
        Clock::time_point due = lastPresent_ + std::chrono::milliseconds(window_.refreshMs());
        Clock::time_point event = now + std::chrono::milliseconds(t);
        // The present gets no wakeup of its own only when the event falls from due up to
        // kPresentJoinMs after it. An event before due does not count, since its iteration would
        // come too early to present. t below 0 means no event, and is tested first because the
        // event time then has no meaning.
        if (t < 0 || event < due || event > due + std::chrono::milliseconds(kPresentJoinMs)) earlier(due - now);
    }
    if (!cursor_.done()) earlier(scriptNextAt_ - now);
    return t;
}

// Both early returns leave dirty_ set, so the picture is not lost: waitMs() wakes the loop when
// the refresh time comes, and show() brings back a hidden window. Passing true skips the pace but
// not the hidden check.
void GEngine::present(bool now) {
    if (!dirty_ || hidden_) return;
    Clock::time_point t = Clock::now();
    if (!now && t < lastPresent_ + std::chrono::milliseconds(window_.refreshMs())) return;
    gi_->AppPaintPicture();
    // t was read before the painting, so the pace is measured from start to start and the time
    // spent painting is not added to it.
    presentChanges(t);
    dirty_ = false;
}

void GEngine::presentChanges(Clock::time_point t) {
    std::vector<GameInterface::Rect> changed = gi_->takeChanges();
    // The whole picture is sent when the window's own content can no longer be relied on (exposed,
    // resized, shown again); otherwise only the changed rectangles go out.
    if (redraw_) {
        window_.present(gi_->picture(), GameInterface::surroundColor());
        logLine("present whole", nullptr);
    } else if (!changed.empty()) {
        std::vector<Osp::Sdl::SdlWindow::Rect> rects;
        for (const GameInterface::Rect& r : changed) rects.push_back({r.x, r.y, r.w, r.h});
        window_.present(gi_->picture(), GameInterface::surroundColor(), rects);
        logLine("present", &changed);
    } else {
        return; // nothing new: the next change is shown at once
    }
    lastPresent_ = t;
    redraw_ = false;
}

// The frame presenter set in run(). Unlike present() it waits for its time instead of giving up,
// and it does not call AppPaintPicture: the picture goes out as the running event has left it.
void GEngine::presentFlushed() {
    // A frame in the middle of an event (the slide): shown at the display's pace, since the
    // event paints the next one as soon as this returns.
    if (hidden_) return;
    Clock::time_point due = lastPresent_ + std::chrono::milliseconds(window_.refreshMs());
    // Holds the loop for one refresh interval at most, since lastPresent_ is never later than now.
    if (Clock::now() < due) std::this_thread::sleep_until(due);
    presentChanges(Clock::now());
}

// The guards here and in resume() keep AppPause and AppResume strictly in turn, even when SDL and
// a script both ask. An iteration already queued finds paused_ set and ends the chain.
void GEngine::pause() {
    if (paused_) return;
    paused_ = true;
    gi_->AppPause();
}

void GEngine::resume() {
    if (!paused_) return;
    paused_ = false;
    gi_->AppResume();
    dirty_ = redraw_ = true;
    // The chain of iterations ended while paused, so it has to be started again here.
    postLoop();
}

// Only presenting stops; the application goes on running, unlike in pause().
void GEngine::hide() { hidden_ = true; }

void GEngine::show() {
    // SDL also reports a window as maximized or restored that was never hidden; there is nothing
    // to bring back then.
    if (!hidden_) return;
    hidden_ = false;
    dirty_ = redraw_ = true;
}

void GEngine::requestQuit() {
    if (gi_->requestQuit()) {
        stop_ = true;
        return;
    }
    // The question is up: it is painted by the next iteration.
    dirty_ = true;
    postLoop();
}

void GEngine::handle(const SDL_Event& e) {
    // The loop and wake types are numbers given out at run time, so they cannot be case labels and
    // are compared before the switch.
    if (e.type == loopType_) {
        // Cleared before the iteration, which may queue its successor: with the flag still set
        // postLoop() would do nothing and the chain would break.
        loopPosted_ = false;
        iteration();
        return;
    }
    if (e.type == Osp::Sdl::SdlWake::eventType()) {
        // A callback (a device's news, a job's end) may change the picture without an iteration.
        Osp::App::DispatchPendingCallbacks();
        dirty_ = true;
        return;
    }
    std::int32_t x = 0, y = 0;
    // Input may change the picture without an iteration (an answer to the silent-mode question
    // resumes the application with nothing due): it is presented again.
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_KEYDOWN) dirty_ = true;
    switch (e.type) {
    case SDL_QUIT: stop_ = true; break; // SIGINT, SIGTERM
    case SDL_APP_WILLENTERBACKGROUND: pause(); break;
    case SDL_APP_DIDENTERFOREGROUND: resume(); break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != window_.id()) break;
        switch (e.window.event) {
        // Closing the window may bring up a question first, while SDL_QUIT above stops at once.
        case SDL_WINDOWEVENT_CLOSE: requestQuit(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: hide(); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: show(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: dirty_ = redraw_ = true; break;
        case SDL_WINDOWEVENT_MOVED:
        // The window may now be on a display with another refresh rate, and every present is paced
        // by it.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: window_.updateRefresh(); break;
        default: break; // focus changes are neither pause nor resume
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        window_.toLogical(e.button.x, e.button.y, x, y);
        // Drags and releases of the mouse are passed on only while this is set, so the application
        // does not get one without the press before it.
        mouseDown_ = true;
        logLine("press", nullptr);
        gi_->pointerPressed(x, y);
        break;
    case SDL_MOUSEMOTION: {
        // SDL_PEEKEVENT leaves the later event in the queue. Of three waiting motions at x 10, 20
        // and 30, the first two are dropped here and only 30 reaches the application.
        SDL_Event later;
        // A newer position already waiting makes this one stale: fast mice do not pile up drags.
        if (!mouseDown_ || SDL_PeepEvents(&later, 1, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) break;
        window_.toLogical(e.motion.x, e.motion.y, x, y);
        gi_->pointerDragged(x, y);
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        window_.toLogical(e.button.x, e.button.y, x, y);
        mouseDown_ = false;
        logLine("release", nullptr);
        gi_->pointerReleased(x, y);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) break; // held keys do not pile up events
        SdlKeyMap::Key k = SdlKeyMap::map(e.key.keysym.sym);
        bool down = e.type == SDL_KEYDOWN;
        if (down && k != SdlKeyMap::Key::None) logLine("key", nullptr);
        // Volume, mute, fullscreen, the answers and pitch act on the press alone; only the game
        // keys further down pass on both press and release.
        if (k == SdlKeyMap::Key::VolumeUp || k == SdlKeyMap::Key::VolumeDown) {
            if (down) gi_->changeVolume(k == SdlKeyMap::Key::VolumeUp ? 1 : -1);
        } else if (k == SdlKeyMap::Key::Mute) {
            if (down) gi_->toggleMute();
        } else if (k == SdlKeyMap::Key::Fullscreen) {
            if (down) {
                window_.setFullscreen(!window_.fullscreen());
                dirty_ = redraw_ = true;
            }
        } else if (k == SdlKeyMap::Key::Yes || k == SdlKeyMap::Key::No) {
            // Y and N answer the discard question, as its soft keys; elsewhere N switches the
            // Natural voice (where a screen shows it) and Y does nothing.
            if (down && gi_->askingToDiscard()) {
                std::int32_t code = k == SdlKeyMap::Key::Yes ? GameInterface::KEY_LSK : GameInterface::KEY_RSK;
                // Press and release are sent together on the key-down. The key-up of Y or N is
                // ignored later, so it cannot act on the screen that follows the answer.
                gi_->keyPressed(code);
                gi_->keyReleased(code);
            } else if (down && k == SdlKeyMap::Key::No && gi_->toggleNatural()) {
                dirty_ = true;
            }
        } else if (k == SdlKeyMap::Key::PitchUp || k == SdlKeyMap::Key::PitchDown) {
            if (down && gi_->stepPitch(k == SdlKeyMap::Key::PitchUp ? 1 : -1)) dirty_ = true;
        } else if (std::int32_t code = gameKey(k)) {
            if (down)
                gi_->keyPressed(code);
            else
                gi_->keyReleased(code);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        // A flipped direction reports the opposite sign, so -1 becomes 1 and a notch means the
        // same either way. A purely horizontal scroll has y 0 and is left out.
        std::int32_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) break;
        logLine("wheel", nullptr);
        dirty_ = true;
        gi_->wheel(notches);
        break;
    }
    case SDL_DROPFILE:
        if (e.drop.file) {
            importDropped(e.drop.file);
            // SDL hands the string over with the event, so it is freed here once the import has
            // copied the path.
            SDL_free(e.drop.file);
        }
        break;
    default: break;
    }
}

// Runs the steps whose time has come. now is read once, so a wait of 500 ms puts scriptNextAt_
// past it and ends the loop, while a wait of 0 goes straight on. At most kScriptBurst steps run in
// one turn; the rest follow after the next event or timeout, and waitMs() gives 0 for them because
// their time is past.
void GEngine::runScript() {
    Clock::time_point now = Clock::now();
    HostScript::Action a;
    for (std::int32_t burst = 0; burst < kScriptBurst && !stop_ && now >= scriptNextAt_; burst++) {
        // A signal ends the program between two steps, however many are left.
        if (HostSignals::received() != 0) {
            stop_ = true;
            break;
        }
        if (!cursor_.next(a)) break;
        switch (a.kind) {
        case HostScript::Kind::Wait: scriptNextAt_ = now + std::chrono::milliseconds(a.a); break;
        case HostScript::Kind::Press:
            logLine("press", nullptr);
            // Script positions are passed on as they stand, without the window's toLogical(), so a
            // script does not depend on the window's size.
            gi_->pointerPressed(a.a, a.b);
            break;
        case HostScript::Kind::Move: gi_->pointerDragged(a.a, a.b); break;
        case HostScript::Kind::Release:
            logLine("release", nullptr);
            gi_->pointerReleased(a.a, a.b);
            break;
        case HostScript::Kind::Key:
            logLine("key", nullptr);
            gi_->keyPressed(a.a);
            gi_->keyReleased(a.a);
            break;
        case HostScript::Kind::Volume: gi_->changeVolume(a.a); break;
        case HostScript::Kind::Mute: gi_->toggleMute(); break;
        case HostScript::Kind::DesktopKey: {
            // Through SDL's queue, as the desktop delivers a key.
            for (std::uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event e;
                SDL_zero(e);
                e.type = type;
                e.key.windowID = window_.id();
                e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                // handle() goes by this key code; the scancode is derived from it to complete the
                // event.
                e.key.keysym.sym = a.a;
                e.key.keysym.scancode = SDL_GetScancodeFromKey(a.a);
                SDL_PushEvent(&e);
            }
            break;
        }
        case HostScript::Kind::Window: {
            Osp::Sdl::SdlWindow::Info w = window_.info();
            std::FILE* f = std::fopen(a.file.c_str(), "w");
            bool ok = f != nullptr &&
                      std::fprintf(f, "fullscreen %d\nsize %d %d\nminimum %d %d\ndrawable %d %d\nscale %d\n",
                                   w.fullscreen ? 1 : 0, w.w, w.h, w.minW, w.minH, w.drawW, w.drawH, w.scale) > 0;
            // Text accepted by fprintf may still be in the buffer, so an error such as a full disk
            // can first show when the file is closed. Both results have to be good.
            if (f != nullptr && std::fclose(f) != 0) ok = false;
            if (!ok) {
                std::fprintf(stderr, "parlomat: script line %d: cannot write %s\n", a.line,
                             HostScript::escaped(a.file).c_str());
                status_ = 1;
                stop_ = true;
            }
            break;
        }
        case HostScript::Kind::Background: pause(); break;
        case HostScript::Kind::Foreground: resume(); break;
        case HostScript::Kind::Minimize:
        case HostScript::Kind::Restore: {
            // Through SDL's queue, as the window manager delivers it.
            SDL_Event e;
            SDL_zero(e);
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = window_.id();
            e.window.event =
                a.kind == HostScript::Kind::Minimize ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
            SDL_PushEvent(&e);
            break;
        }
        case HostScript::Kind::Screenshot: {
            // Painted first so that the image shows the effect of the steps before it. What is
            // saved is the application's own picture, not the scaled window.
            gi_->AppPaintPicture();
            std::string error;
            if (!PngFile::writeRgb565(a.file, gi_->picture(), GameInterface::PIC_W, GameInterface::PIC_H, error)) {
                std::fprintf(stderr, "parlomat: script line %d: %s\n", a.line, HostScript::escaped(error).c_str());
                status_ = 1;
                stop_ = true;
            }
            break;
        }
        case HostScript::Kind::Drop: {
            // Through SDL's queue, as the desktop delivers a drop.
            SDL_Event e;
            SDL_zero(e);
            e.type = SDL_DROPFILE;
            // Allocated by SDL because handle() frees it with SDL_free.
            e.drop.file = SDL_strdup(a.file.c_str());
            e.drop.windowID = window_.id();
            // An event that was not queued never reaches handle(), so its string has to be freed
            // here.
            if (SDL_PushEvent(&e) != 1) SDL_free(e.drop.file);
            break;
        }
        case HostScript::Kind::Wheel: {
            // Through SDL's queue, as the mouse delivers it.
            SDL_Event e;
            SDL_zero(e);
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = window_.id();
            e.wheel.y = a.a;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            SDL_PushEvent(&e);
            break;
        }
        // Asks as the close button does, so the script may be met by the question instead of
        // ending the program.
        case HostScript::Kind::Quit: requestQuit(); break;
        }
    }
}

void GEngine::setLive(std::int32_t fx) {
    liveFx_ = fx;
    livePending_ = true;
}

void GEngine::tryLive() {
    // Tried again at every iteration until openLive() accepts.
    if (livePending_ && !importPending_ && gi_->openLive(liveFx_)) livePending_ = false;
}

void GEngine::tryImport() {
    // While offer() answers false, the file stays pending and is offered again at the next
    // iteration.
    if (!importPending_ || !offer(import_)) return;
    importPending_ = false;
    // Lets go of the samples, which are no longer needed.
    import_ = Import();
}

// True means that the file is dealt with, whether taken or refused, and the user has been told.
// False means that nothing was said or changed, and the caller decides whether to keep the file.
bool GEngine::offer(Import& im) {
    if (!gi_->acceptsImport()) return false;
    // The name as the user knows it from the file manager, without its folder.
    std::string name = im.path;
    std::size_t slash = name.find_last_of('/');
    // "/music/a.wav" becomes "a.wav"; a path that ends in a slash stays whole, since the name
    // would otherwise be empty.
    if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    if (!im.ok) {
        gi_->showImportRefused(im.problem, name);
        dirty_ = true;
        return true;
    }
    std::string why;
    switch (
        gi_->offerRecording(im.samples.data(), static_cast<std::int32_t>(im.samples.size()), im.rate, why, im.cut)) {
    case GameInterface::Import::NotNow: return false;
    case GameInterface::Import::TooShort:
        // Read, but too little to be a recording: the window says it holds no sound.
        gi_->showImportRefused(GameInterface::ImportProblem::Damaged, name);
        [[fallthrough]];
    case GameInterface::Import::Refused:
        std::fprintf(stderr, "parlomat: cannot import %s: %s\n", HostScript::escaped(im.path).c_str(),
                     HostScript::escaped(why).c_str());
        dirty_ = true;
        return true;
    case GameInterface::Import::Taken: break;
    }
    // Taken also covers a recording that waits for the user's answer, so the message must not yet
    // call it imported.
    if (gi_->askingToDiscard())
        std::fprintf(stderr, "parlomat: %s is imported if the recording not saved is discarded\n",
                     HostScript::escaped(im.path).c_str());
    else
        std::fprintf(stderr, "parlomat: imported %s%s\n", HostScript::escaped(im.path).c_str(),
                     im.cut ? " (its first 20 s)" : "");
    dirty_ = true;
    return true;
}

// A dropped file is not kept for later, unlike one given to setImport(): if the screen does not
// accept it now, that is said and the file must be dropped again.
void GEngine::importDropped(const std::string& path) {
    Import im = readAudioFile(path);
    if (!im.ok)
        std::fprintf(stderr, "parlomat: cannot import %s: %s\n", HostScript::escaped(path).c_str(),
                     HostScript::escaped(im.error).c_str());
    if (!offer(im))
        std::fprintf(stderr,
                     "parlomat: %s not imported: a recording can be dropped on the options or the play screen\n",
                     HostScript::escaped(path).c_str());
}

void GEngine::reportProblems() {
    for (const std::string& s : gi_->takeResourceProblems()) std::fprintf(stderr, "parlomat: %s\n", s.c_str());
}

void GEngine::reportSaves() {
    std::string path = gi_->takeSavedPath();
    if (path.empty()) return;
    std::printf("%s\n", path.c_str());
    // Standard output is buffered when it goes to a pipe or a file; the flush lets a reading
    // program see the path at once.
    std::fflush(stdout);
}

#ifdef PARLOMAT_HAVE_DBUS
void GEngine::startBus() {
    // A command wakes the loop as a platform callback does.
    const std::uint32_t wake = Osp::Sdl::SdlWake::eventType();
    mailbox_.setWake([wake] {
        SDL_Event e;
        SDL_zero(e);
        e.type = wake;
        SDL_PushEvent(&e);
    });
    // The status is filled before the service starts, so that even the first query finds real
    // values.
    noteStatus();
    std::string why;
    const Osp::Dbus::BusService::Start r =
        bus_.start([this](const Osp::Dbus::BusCommand& c) { return mailbox_.post(c); },
                   [this] {
                       Osp::Dbus::BusStatus st;
                       st.effect = FxTable::key(busFx_.load());
                       st.live = busLive_.load();
                       st.muted = busMuted_.load();
                       st.playingIntoMic = busPlaying_.load();
                       st.semitones = busSemitones_.load();
                       st.naturalVoice = busNatural_.load();
                       return st;
                   },
                   why);
    // Not fatal: the program goes on without commands from the bus.
    if (r != Osp::Dbus::BusService::Start::Serving)
        std::fprintf(stderr, "parlomat: no commands from the session bus: %s\n", why.c_str());
}

void GEngine::noteStatus() {
    const Live::RemoteStatus st = Live::remoteStatus();
    busFx_.store(st.fx);
    busLive_.store(st.live);
    busMuted_.store(st.muted);
    busPlaying_.store(st.playing);
    busSemitones_.store(st.semitones);
    busNatural_.store(st.natural);
}

void GEngine::serveBus() {
    // The commands run here, on the loop's thread, which is why runCommand() may use gi_ and Live
    // directly.
    if (mailbox_.serve([this](const Osp::Dbus::BusCommand& c) { return runCommand(c); }) > 0) {
        dirty_ = true;
        if (gi_->msUntilDue() == 0) postLoop();
    }
    // Copied on every turn, after the commands, so that a query sees their effect as well as that
    // of the events just handled.
    noteStatus();
}

// Carries out one command and gives back whether it worked, with a sentence for the sender.
Osp::Dbus::BusReply GEngine::runCommand(const Osp::Dbus::BusCommand& c) {
    using K = Osp::Dbus::BusCommand::Kind;
    std::string said;
    bool ok = false;
    switch (c.kind) {
    case K::SetEffect: {
        const std::int32_t fx = FxTable::indexOfName(c.arg.c_str());
        if (fx < 0) return {false, "unknown effect: " + c.arg};
        ok = Live::remoteEffect(fx, said);
        break;
    }
    case K::NextEffect: ok = Live::remoteStep(1, said); break;
    case K::PreviousEffect: ok = Live::remoteStep(-1, said); break;
    // The first argument is 1 to mute, 0 to unmute and 2 to switch over.
    case K::Mute: ok = Live::remoteMute(1, said); break;
    case K::Unmute: ok = Live::remoteMute(0, said); break;
    case K::ToggleMute: ok = Live::remoteMute(2, said); break;
    case K::StopPlaying: ok = Live::remoteStop(said); break;
    case K::PlayIntoMic: {
        std::string why;
        // Asked before the file is read, so that up to 120 s of sound are not decoded for nothing.
        if (!Live::remoteStatus().live) {
            ok = Live::remoteStop(said); // says why
            break;
        }
        std::vector<std::int16_t> samples;
        if (!AudioFileReader::readMono(c.arg, kImportRate, 120.0, samples, why)) return {false, why};
        ok = Live::remotePlay(samples.data(), static_cast<std::int32_t>(samples.size()), kImportRate, said);
        if (ok) said = "playing " + c.arg + " into the microphone";
        break;
    }
    case K::Import: {
        // As a file opened with Parlomat: taken now, or as soon as the options or the play screen
        // shows; a file that cannot be used is refused here and in the window.
        Import im = readAudioFile(c.arg);
        if (!im.ok) {
            // The result of offer() is not needed: with a failed read it only shows the refusal in
            // the window, and the sender gets the reason either way.
            if (gi_->acceptsImport()) offer(im);
            return {false, "cannot import " + c.arg + ": " + im.error};
        }
        if (!offer(im)) {
            // Kept for tryImport() in place of any file still waiting. The reply is a success,
            // because the file has been read and needs only a screen that accepts it.
            import_ = std::move(im);
            importPending_ = true;
            said = "Parlomat takes " + c.arg + " once its options or play screen shows";
        } else {
            said = gi_->askingToDiscard() ? "Parlomat asks before it replaces the recording not saved"
                                          : "Parlomat took " + c.arg;
        }
        ok = true;
        break;
    }
    }
    return {ok, said};
}
#endif
