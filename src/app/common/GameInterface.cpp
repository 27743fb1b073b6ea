/*
 * Connects a host to the application: it owns the application object and an RGB565 picture, and
 * passes lifecycle calls, pointer and key input on to the shared canvas. A frame is one AppRun
 * followed by one AppPaintPicture, and msUntilDue tells the host how long it may wait before the
 * next run. Most calls do nothing while there is no canvas or once AppQuit has deleted the
 * application object.
 */
#include "GameInterface.h"

#include "AppImage.h"
#include "AudioDev.h"
#include "Event.h"
#include "G.h"
#include "Osp/Graphics/Bitmap.h"
#include "Osp/System/SettingInfo.h"
#include "Parlomat.h"
#include "SkBar.h"
#include "State.h"
#include "Tf.h"
#include "TfCanvas.h"
#include "fmk/CanvasGraphics.h"
#include "fmk/System.h"

bool GameInterface::Active = true;

GameInterface::GameInterface() : midlet(nullptr), graphics(nullptr), bitmap(nullptr) {
    Active = true;
    midlet = new Parlomat();
    bitmap = new Osp::Graphics::Bitmap();
    bitmap->Construct(PIC_W, PIC_H, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565);
    Osp::Graphics::BufferInfo info;
    bitmap->Lock(info);
    // The graphics object gets the pixel address once and is reused for every paint, so the
    // bitmap's pixels must stay at that address for its whole life.
    graphics = new CanvasGraphics(static_cast<unsigned char*>(info.pPixels), PIC_W, PIC_H);
    bitmap->Unlock();
}

GameInterface::~GameInterface() {
    // Does nothing if the host has already quit, because AppQuit leaves midlet null.
    AppQuit();
    delete graphics;
    delete bitmap;
}

void GameInterface::AppInit() {
    if (midlet != nullptr) midlet->onInit();
}

void GameInterface::AppPaint() {
    // Events run first, so the picture shows their effect in the same frame.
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
    // Painting goes through the pointer stored in graphics; info itself is not used, the lock just
    // brackets the drawing.
    bitmap->Lock(info);
    Tf::canvas->paint(graphics);
    bitmap->Unlock();
}

void GameInterface::AppPause() {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->hideNotify();
}

void GameInterface::AppResume() {
    if (midlet == nullptr || Tf::canvas == nullptr) return;
    bool silent = false;
    Osp::System::SettingInfo::GetValue(Osp::Base::String("SilentMode"), silent);
    // The notice opens once per silent period. When it opens, showNotify is not called in this
    // resume; in every other case, including silent with the notice already shown, it is.
    if (silent && TfCanvas::safeToShowIsSilentPopup && !TfCanvas::silentPopupShown) {
        if (!TfCanvas::showIsSilentPopup) {
            // Saved before the popup flag is set, so that the restore below can bring the soft
            // keys back when the popup is closed.
            SkBar::save();
            TfCanvas::silentPopupShown = true;
            TfCanvas::showIsSilentPopup = true;
        }
    } else {
        Tf::canvas->showNotify();
    }
    if (!silent) {
        // Leaving silent mode arms the notice again for the next silent resume.
        TfCanvas::silentPopupShown = false;
        AudioDev::isSilent = false;
        if (TfCanvas::showIsSilentPopup) {
            TfCanvas::showIsSilentPopup = false;
            SkBar::restore();
            SkBar::paint(true);
        }
    }
}

void GameInterface::AppQuit() {
    if (midlet == nullptr) return;
    midlet->onShutDown();
    delete midlet;
    // Cleared so that a second quit returns early and the other entry points see that the
    // application is gone.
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
    // Device coordinates are converted first; pointerPressed expects logical ones.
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

// Returns milliseconds until the first event, 0 when a run is due now, or -1 when there is nothing
// to wait for: after quitting, while paused or with no event queued.
std::int32_t GameInterface::msUntilDue() const {
    if (midlet == nullptr) return -1;
    // Checked before the pause and the queue, so a disposed application reports due at once even
    // if no event is left.
    if (Tf::isDisposed) return 0;
    if (Tf::isPaused() || Tf::firstEvent == nullptr) return -1;
    std::int32_t now = System::currentTimeMillis();
    // Unsigned subtraction keeps the difference right when the 32-bit clock wraps: now 2147483647
    // and an event at -2147483639 give 10. An overdue event comes out negative and is returned as
    // 0.
    std::int32_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(Tf::firstEvent->time) -
                                               static_cast<std::uint32_t>(now));
    return d > 0 ? d : 0;
}

// Points into the bitmap this object owns, so it must not be used after the object is destroyed.
const std::uint16_t* GameInterface::picture() const { return bitmap->GetPixels(); }

std::uint32_t GameInterface::surroundColor() { return Parlomat::pBkgColor; }

bool GameInterface::importRecording(const std::int16_t*, std::int32_t, std::int32_t) {
    // Comes with the shared WAV writer.
    return false;
}
