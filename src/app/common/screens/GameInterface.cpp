#include "GameInterface.h"

#include <memory>
#include <string>
#include <vector>

#include "G.h"
#include "Main.h"
#include "Osp/Graphics/Bitmap.h"
#include "Osp/Io/FileRoots.h"
#include "Parlomat.h"
#include "Process.h"
#include "Save.h"
#include "SkBar.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "fmk/CanvasGraphics.h"
#include "fmk/System.h"
#include "pixels/AppImage.h"
#include "resources/ResReport.h"
#include "voice/WavFile.h"

bool GameInterface::Active = true;

GameInterface::GameInterface() : midlet(nullptr), graphics(nullptr), bitmap(nullptr) {
    Active = true;
    midlet = new Parlomat();
    bitmap = new Osp::Graphics::Bitmap();
    bitmap->Construct(PIC_W, PIC_H, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565);
    Osp::Graphics::BufferInfo info;
    bitmap->Lock(info);
    graphics = new CanvasGraphics(static_cast<unsigned char*>(info.pPixels), PIC_W, PIC_H);
    bitmap->Unlock();
}

GameInterface::~GameInterface() {
    AppQuit();
    delete graphics;
    delete bitmap;
}

void GameInterface::AppInit() {
    if (midlet != nullptr) midlet->onInit();
}

void GameInterface::AppPaint() {
    AppRun();
    AppPaintPicture();
}

void GameInterface::AppRun() {
    if (midlet == nullptr || Tf::canvas == nullptr) return;
    Tf::canvas->run();
}

void GameInterface::AppPaintPicture() {
    if (midlet == nullptr || Tf::canvas == nullptr) return;
    Osp::Graphics::BufferInfo info;
    bitmap->Lock(info);
    Tf::canvas->paint(graphics);
    bitmap->Unlock();
}

void GameInterface::AppPause() {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->hideNotify();
}

void GameInterface::AppResume() {
    if (midlet == nullptr || Tf::canvas == nullptr) return;
    bool silent = TfCanvas::isSilentMode();
    if (silent && TfCanvas::safeToShowIsSilentPopup && !TfCanvas::silentPopupShown) {
        TfCanvas::raiseSilentQuestion();
    } else if (!TfCanvas::showIsSilentPopup || !silent) {
        // A question raised while the application was paused (the options screen entered on a
        // pause) stays up with the scheduler paused until it is answered.
        Tf::canvas->showNotify();
    }
    if (!silent) {
        TfCanvas::silentPopupShown = false;
        AudioDev::isSilent = false;
        if (TfCanvas::showIsSilentPopup) {
            TfCanvas::dropSilentQuestion();
            SkBar::paint(true);
        }
    }
}

void GameInterface::AppQuit() {
    if (midlet == nullptr) return;
    midlet->onShutDown();
    delete midlet;
    midlet = nullptr;
}

void GameInterface::pointerPressed(std::int32_t x, std::int32_t y) {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->pointerPressed(x, y);
}

void GameInterface::pointerDragged(std::int32_t x, std::int32_t y) {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->pointerDragged(x, y);
}

void GameInterface::pointerReleased(std::int32_t x, std::int32_t y) {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->pointerReleased(x, y);
}

void GameInterface::devicePointerPressed(std::int32_t x, std::int32_t y) {
    pointerPressed(deviceToLogicalX(x), deviceToLogicalY(y));
}

void GameInterface::devicePointerDragged(std::int32_t x, std::int32_t y) {
    pointerDragged(deviceToLogicalX(x), deviceToLogicalY(y));
}

void GameInterface::devicePointerReleased(std::int32_t x, std::int32_t y) {
    pointerReleased(deviceToLogicalX(x), deviceToLogicalY(y));
}

void GameInterface::keyPressed(std::int32_t code) {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->keyPressed(code);
}

void GameInterface::keyReleased(std::int32_t code) {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->keyReleased(code);
}

void GameInterface::changeVolume(std::int32_t d) {
    if (midlet != nullptr) AudioDev::changeVolume(d);
}

std::int32_t GameInterface::msUntilDue() const {
    if (midlet == nullptr) return -1;
    if (Tf::isDisposed) return 0;
    if (Tf::isPaused() || Tf::firstEvent == nullptr) return -1;
    std::int32_t now = System::currentTimeMillis();
    std::int32_t d =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(Tf::firstEvent->time) - static_cast<std::uint32_t>(now));
    return d > 0 ? d : 0;
}

std::string GameInterface::takeSavedPath() {
    if (midlet == nullptr || Save::savedCount() == reportedSaves_) return std::string();
    reportedSaves_ = Save::savedCount();
    std::string native;
    Osp::Io::FileRoots::toNativePath(*Save::lastSavedPath(), native);
    return native;
}

const std::uint16_t* GameInterface::picture() const { return bitmap->GetPixels(); }

std::uint32_t GameInterface::surroundColor() { return Parlomat::pBkgColor; }

std::vector<std::string> GameInterface::takeResourceProblems() { return ResReport::take(); }

bool GameInterface::importRecording(const std::int16_t* samples, std::int32_t count, std::int32_t rate) {
    std::string why;
    return offerRecording(samples, count, rate, why) == Import::Taken;
}

GameInterface::Import GameInterface::offerRecording(const std::int16_t* samples, std::int32_t count, std::int32_t rate,
                                                    std::string& why) {
    why.clear();
    auto refuse = [&why](std::string reason) {
        why = std::move(reason);
        return Import::Refused;
    };
    if (rate != 8000 && rate != 16000) return refuse("it is not at 8000 or 16000 Hz");
    // The least the loader makes a recording of: one sample at 8000 Hz, two at 16000 Hz.
    const std::int32_t least = rate == 16000 ? 2 : 1;
    if (samples == nullptr || count < least)
        return refuse("it is too short: " + std::to_string(count < 0 ? 0 : count) +
                      (count == 1 ? " sample" : " samples") + " at " + std::to_string(rate) +
                      " Hz, where a recording needs at least " + std::to_string(least));
    if (midlet == nullptr || Tf::isDisposed) return refuse("the application is ending");
    if (Tf::isPaused() || TfCanvas::showIsSilentPopup ||
        (State::currState != G::stateOptions && State::currState != G::statePlay)) {
        why = "a recording can be dropped on the options or the play screen";
        return Import::NotNow;
    }
    if (G::getPlmFolderUri() == nullptr) return refuse("the application's folder cannot be used");
    std::int32_t n = count < MAX_IMPORT_SECONDS * rate ? count : MAX_IMPORT_SECONDS * rate;
    std::vector<std::int32_t> wide(samples, samples + n);
    std::unique_ptr<Osp::Base::String> path(G::newRecordedPath());
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write))
        return refuse("the application's folder cannot be used");
    std::string reason;
    if (!WavFile::save(native, wide.data(), n, rate, &reason))
        return refuse("the recording cannot be written to " + native + ": " + reason);
    std::int32_t* loaded = Parlomat::loadLastRec8Khz();
    if (loaded == nullptr) return refuse("the recording written to " + native + " cannot be read back");
    // The processed file held the old recording's effect: it is stale now.
    FileOps::deleteFile(G::getPlmFolderUri(), G::uriPartWavProcessed);
    G::setLastPlayedFx(-1);
    Main::paintBgAndFx();
    G::replaceProcess(new Process(loaded, G::fxMicPostProc, path.release(), G::statePlay, G::stateOptions));
    State::setState(G::stateProcess, true, true);
    return Import::Taken;
}
