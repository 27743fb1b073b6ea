/*
 * Passes a host's calls on to the static classes that hold the application's state: the canvas,
 * the scheduler, the audio settings, the screens and the import. The application object's pointer
 * doubles as the life-cycle flag: once AppQuit() has cleared it, input, iterations and volume
 * changes do nothing and the queries return neutral answers. Input goes through the canvas, and
 * the picture through the frame keeper, whose run markers enclose each dispatch step. Calls that
 * could disturb a paused scheduler or an open question test for those first and refuse.
 */
#include "GameInterface.h"

#include <string>
#include <vector>

#include "G.h"
#include "Header.h"
#include "Live.h"
#include "Osp/Io/FileRoots.h"
#include "Parlomat.h"
#include "Play.h"
#include "Save.h"
#include "SilentQuestion.h"
#include "SkBar.h"
#include "VolumeOverlay.h"
#include "audio/AudioDev.h"
#include "events/Event.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "fmk/GnoArray.h"
#include "fmk/System.h"
#include "resources/ResReport.h"

bool GameInterface::Active = true;

GameInterface::GameInterface() : midlet_(nullptr) {
    Active = true;
    midlet_ = new Parlomat();
}

// After an explicit AppQuit() the pointer is null already, so shut-down does not run twice.
GameInterface::~GameInterface() { AppQuit(); }

bool GameInterface::fullQuality() { return G::startsFull(); }

void GameInterface::setQuality(bool full) { G::forceQuality(full); }

void GameInterface::AppInit() {
    if (midlet_ != nullptr) midlet_->onInit();
}

void GameInterface::AppPaint() {
    AppRun();
    AppPaintPicture();
}

void GameInterface::AppRun() {
    if (midlet_ == nullptr || Tf::canvas == nullptr) return;
    // The two markers must enclose the dispatch: flushes made between them are the ones that can
    // reach the frame presenter.
    frames_.beginRun();
    Tf::canvas->run();
    frames_.endRun();
}

void GameInterface::AppPaintPicture() {
    if (midlet_ != nullptr) frames_.paint();
}

void GameInterface::AppPause() {
    if (midlet_ != nullptr && Tf::canvas != nullptr) Tf::canvas->hideNotify();
}

void GameInterface::AppResume() {
    if (midlet_ == nullptr || Tf::canvas == nullptr) return;
    // Read once, so that both decisions below rest on the same answer. Silent and not yet asked
    // raises the question instead of resuming; silent with the question still up leaves the
    // scheduler paused; every other case resumes it.
    bool silent = SilentQuestion::isSilentMode();
    if (silent && SilentQuestion::mayAsk && !SilentQuestion::asked) {
        SilentQuestion::raise();
    } else if (!SilentQuestion::isUp() || !silent) {
        // A question raised while the application was paused (the options screen entered on a
        // pause) stays up with the scheduler paused until it is answered.
        Tf::canvas->showNotify();
    }
    // With sound back, clearing asked lets a later resume in silent mode raise the question again.
    // An open question has lost its point, so it is dropped and the soft key bar painted anew.
    if (!silent) {
        SilentQuestion::asked = false;
        AudioDev::isSilent = false;
        if (SilentQuestion::isUp()) {
            SilentQuestion::drop();
            SkBar::paint(true);
        }
    }
}

void GameInterface::AppQuit() {
    if (midlet_ == nullptr) return;
    midlet_->onShutDown();
    delete midlet_;
    midlet_ = nullptr;
}

void GameInterface::pointerPressed(std::int32_t x, std::int32_t y) {
    if (midlet_ != nullptr && Tf::canvas != nullptr) Tf::canvas->pointerPressed(x, y);
}

void GameInterface::pointerDragged(std::int32_t x, std::int32_t y) {
    if (midlet_ != nullptr && Tf::canvas != nullptr) Tf::canvas->pointerDragged(x, y);
}

void GameInterface::pointerReleased(std::int32_t x, std::int32_t y) {
    if (midlet_ != nullptr && Tf::canvas != nullptr) Tf::canvas->pointerReleased(x, y);
}

void GameInterface::devicePointerPressed(std::int32_t x, std::int32_t y) {
    // Device (240, 480) becomes logical (120, 160); device y 100, above the picture, becomes -30.
    pointerPressed(deviceToLogicalX(x), deviceToLogicalY(y));
}

void GameInterface::devicePointerDragged(std::int32_t x, std::int32_t y) {
    pointerDragged(deviceToLogicalX(x), deviceToLogicalY(y));
}

void GameInterface::devicePointerReleased(std::int32_t x, std::int32_t y) {
    pointerReleased(deviceToLogicalX(x), deviceToLogicalY(y));
}

void GameInterface::keyPressed(std::int32_t code) {
    if (midlet_ != nullptr && Tf::canvas != nullptr) Tf::canvas->keyPressed(code);
}

void GameInterface::keyReleased(std::int32_t code) {
    if (midlet_ != nullptr && Tf::canvas != nullptr) Tf::canvas->keyReleased(code);
}

void GameInterface::wheel(std::int32_t notches) {
    if (midlet_ == nullptr || Tf::canvas == nullptr || notches == 0) return;
    // Read before the loop, so all notches of one call send the same key even if the first one
    // changes the screen. With no arrows shown, -3 sends three presses and releases of KEY_DOWN.
    bool fx = Header::arrows;
    std::int32_t code = notches > 0 ? (fx ? KEY_LEFT : KEY_UP) : (fx ? KEY_RIGHT : KEY_DOWN);
    std::int32_t n = notches > 0 ? notches : -notches;
    for (std::int32_t i = 0; i < n && i < 8; i++) {
        keyPressed(code);
        keyReleased(code);
    }
}

void GameInterface::changeVolume(std::int32_t d) {
    if (midlet_ == nullptr) return;
    AudioDev::changeVolume(d);
    // Saved after the change, since saveVolume() writes the level and mute that AudioDev then
    // holds.
    G::saveVolume();
    VolumeOverlay::show();
}

void GameInterface::toggleMute() {
    if (midlet_ == nullptr) return;
    AudioDev::toggleMute();
    G::saveVolume();
    VolumeOverlay::show();
}

bool GameInterface::stepPitch(std::int32_t dir) {
    if (midlet_ == nullptr || Tf::isPaused() || dir == 0) return false;
    return Live::pitchKey(dir > 0 ? 1 : -1);
}

bool GameInterface::toggleNatural() {
    if (midlet_ == nullptr || Tf::isPaused()) return false;
    // The play screen is asked only when the Live screen has not used the key.
    return Live::naturalKey() || Play::naturalKey();
}

std::int32_t GameInterface::msUntilDue() const {
    if (midlet_ == nullptr) return -1;
    if (Tf::isDisposed) return 0;
    // The volume overlay going away changes the picture too.
    std::int32_t overlay = VolumeOverlay::visible() ? VolumeOverlay::msLeft() : -1;
    if (Tf::isPaused() || Tf::firstEvent == nullptr) return overlay;
    std::int32_t now = System::currentTimeMillis();
    // Subtracting as unsigned keeps the wait right when the millisecond clock wraps: now
    // 2147483640 and a due time of -2147483646 give 10. An overdue event comes out negative and is
    // raised to 0.
    std::int32_t d =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(Tf::firstEvent->time) - static_cast<std::uint32_t>(now));
    if (d < 0) d = 0;
    // An overlay of -1 means none is shown and must not win as the smaller value. With 400 ms left
    // on it and an event due in 900, the result is 400.
    return overlay >= 0 && overlay < d ? overlay : d;
}

std::string GameInterface::takeSavedPath() {
    if (midlet_ == nullptr || Save::savedCount() == reportedSaves_) return std::string();
    // Only the latest path is returned: two saves between calls are both counted as reported.
    reportedSaves_ = Save::savedCount();
    std::string native;
    Osp::Io::FileRoots::toNativePath(*Save::lastSavedPath(), native);
    return native;
}

const std::uint16_t* GameInterface::picture() const { return frames_.picture(); }

std::vector<GameInterface::Rect> GameInterface::takeChanges() { return frames_.takeChanges(); }

std::uint32_t GameInterface::surroundColor() { return Parlomat::pBkgColor; }

std::vector<std::string> GameInterface::takeResourceProblems() { return ResReport::take(); }

bool GameInterface::acceptsImport() const { return midlet_ != nullptr && TakeImport::accepts(); }

bool GameInterface::showImportRefused(ImportProblem why, const std::string& name) {
    return midlet_ != nullptr && TakeImport::showRefused(why, name);
}

bool GameInterface::openLive(std::int32_t fx) {
    if (midlet_ == nullptr || Tf::isPaused() || Tf::isDisposed || SilentQuestion::isUp()) return false;
    if (State::currState != G::stateOptions && State::currState != G::statePlay) return false;
    // The effect is selected before the state changes, so the Live screen is entered with it in
    // place.
    if (fx >= 0 && fx < arrLen(G::fxs)) G::setCurrFx(fx);
    State::setState(G::stateLive, true, true);
    return true;
}

bool GameInterface::importRecording(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut) {
    std::string why;
    return offerRecording(samples, count, rate, why, cut) == Import::Taken;
}

GameInterface::Import GameInterface::offerRecording(const std::int16_t* samples, std::int32_t count, std::int32_t rate,
                                                    std::string& why, bool cut) {
    return TakeImport::offer(samples, count, rate, why, cut);
}

bool GameInterface::requestQuit() {
    if (midlet_ == nullptr || !Active || Tf::isDisposed) return true;
    // While paused (or asking about silent mode) no answer could be given: the end comes at once.
    if (Tf::isPaused() || SilentQuestion::isUp()) return true;
    // With the scheduler running, the current screen decides, and may put up its question and
    // return false.
    return State::currState == nullptr || State::currState->onQuitRequest();
}

bool GameInterface::askingToDiscard() const { return midlet_ != nullptr && State::currState == G::stateAskDiscard; }

void GameInterface::setSoundDevice(bool present) { AudioDev::noSoundDevice = !present; }
