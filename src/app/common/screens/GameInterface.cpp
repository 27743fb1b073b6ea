#include "GameInterface.h"

#include <string>
#include <vector>

#include "AskDiscard.h"
#include "G.h"
#include "Main.h"
#include "MessageAndQuit.h"
#include "Notice.h"
#include "Osp/Graphics/Bitmap.h"
#include "Osp/Io/FileRoots.h"
#include "Parlomat.h"
#include "Process.h"
#include "Save.h"
#include "SkBar.h"
#include "VolumeOverlay.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "fmk/CanvasGraphics.h"
#include "fmk/System.h"
#include "pixels/AppImage.h"
#include "resources/Res.h"
#include "resources/Str.h"
#include "voice/WavFile.h"
#include "voice/WavProc.h"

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
    if (VolumeOverlay::visible() && G::scr != nullptr) {
        // Over a copy: the overlay never stays in the back buffer.
        AppImage copy(G::scr);
        VolumeOverlay::paint();
        Tf::canvas->paint(graphics);
        G::scr->set(&copy);
    } else {
        Tf::canvas->paint(graphics);
    }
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
    if (midlet == nullptr) return;
    AudioDev::changeVolume(d);
    G::saveVolume();
    VolumeOverlay::show();
}

void GameInterface::toggleMute() {
    if (midlet == nullptr) return;
    AudioDev::toggleMute();
    G::saveVolume();
    VolumeOverlay::show();
}

std::int32_t GameInterface::msUntilDue() const {
    if (midlet == nullptr) return -1;
    if (Tf::isDisposed) return 0;
    // The volume overlay going away changes the picture too.
    std::int32_t overlay = VolumeOverlay::visible() ? VolumeOverlay::msLeft() : -1;
    if (Tf::isPaused() || Tf::firstEvent == nullptr) return overlay;
    std::int32_t now = System::currentTimeMillis();
    std::int32_t d =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(Tf::firstEvent->time) - static_cast<std::uint32_t>(now));
    if (d < 0) d = 0;
    return overlay >= 0 && overlay < d ? overlay : d;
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

bool GameInterface::acceptsImport() const {
    if (midlet == nullptr || Tf::isPaused() || Tf::isDisposed || TfCanvas::showIsSilentPopup) return false;
    return State::currState == G::stateOptions || State::currState == G::statePlay ||
           State::currState == G::statePlaying;
}

bool GameInterface::showImportRefused(ImportProblem why, const std::string& name) {
    if (!acceptsImport()) return false;
    std::int32_t id = Str::str_IMPORT_NOT_AUDIO_TXT;
    switch (why) {
    case ImportProblem::Missing: id = Str::str_IMPORT_MISSING_TXT; break;
    case ImportProblem::Folder: id = Str::str_IMPORT_FOLDER_TXT; break;
    case ImportProblem::Unreadable: id = Str::str_IMPORT_UNREADABLE_TXT; break;
    case ImportProblem::Empty: id = Str::str_IMPORT_EMPTY_TXT; break;
    case ImportProblem::NotAudio: id = Str::str_IMPORT_NOT_AUDIO_TXT; break;
    case ImportProblem::Damaged: id = Str::str_IMPORT_DAMAGED_TXT; break;
    }
    // Back to the play screen itself when it was sounding.
    State* back = State::currState == G::statePlaying ? G::statePlay : State::currState;
    if (State::currState == G::statePlaying) AudioDev::stopPlay();
    Notice::show(Str::str_DLG_TITLE_NOT_IMPORTED, Notice::newText(Osp::Base::String(name.c_str()), id), back);
    return true;
}

bool GameInterface::importRecording(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut) {
    if (samples == nullptr || count <= 0 || (rate != 8000 && rate != 16000)) return false;
    if (!acceptsImport() || G::getPlmFolderUri() == nullptr) return false;
    if (count > MAX_IMPORT_SECONDS * rate) cut = true;
    State* back = State::currState == G::statePlaying ? G::statePlay : State::currState;
    if (State::currState == G::statePlaying) AudioDev::stopPlay(); // the play screen, sounding
    if (AskDiscard::askImport(samples, count, rate, cut, back)) return true;
    return takeImport(samples, count, rate, cut);
}

bool GameInterface::requestQuit() {
    if (midlet == nullptr || !Active || Tf::isDisposed) return true;
    // While paused (or asking about silent mode) no answer could be given: the end comes at once.
    if (Tf::isPaused() || TfCanvas::showIsSilentPopup || !G::takeAtRisk()) return true;
    State* cur = State::currState;
    State* back = cur;
    if (cur == G::stateAskDiscard) {
        return false; // asked already
    } else if (cur == G::statePlaying) {
        AudioDev::stopPlay();
        back = G::statePlay;
    } else if (cur == G::stateProcess) {
        auto* job = static_cast<Process*>(cur);
        if (job->cancel == nullptr) return true; // a take not made yet
        if (job->proc != nullptr) job->proc->cleanUp();
        back = job->cancel;
    } else if (auto* error = dynamic_cast<MessageAndQuit*>(cur)) {
        if (MessageAndQuit::ends(error->code)) return true;
        back = error->after;
    } else if (auto* notice = dynamic_cast<Notice*>(cur)) {
        back = notice->next;
        if (back == G::stateProcess) return true; // a take being made
    } else if (cur != G::stateOptions && cur != G::statePlay) {
        return true;
    }
    return !AskDiscard::ask(AskDiscard::THEN_QUIT, back);
}

void GameInterface::setSoundDevice(bool present) { AudioDev::noSoundDevice = !present; }

bool GameInterface::takeImport(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut) {
    if (samples == nullptr || count <= 0 || G::getPlmFolderUri() == nullptr) return false;
    std::int32_t n = count < MAX_IMPORT_SECONDS * rate ? count : MAX_IMPORT_SECONDS * rate;
    std::vector<std::int32_t> wide(samples, samples + n);
    Osp::Base::String* path = G::newRecordedPath();
    std::string native;
    bool ok = Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write) &&
              WavFile::save(native, wide.data(), n, rate);
    if (!ok) {
        delete path;
        return false;
    }
    // The processed file held the old recording's effect: it is stale now, and so is the take.
    FileOps::deleteFile(G::getPlmFolderUri(), G::uriPartWavProcessed);
    G::setLastPlayedFx(-1);
    G::takeUnsaved = false;
    // Post-processed like a fresh recording, through a pause too.
    Process* job = Process::prepare(G::fxMicPostProc, path, G::statePlay, nullptr);
    if (job == nullptr) {
        FileOps::deleteFile(G::getPlmFolderUri(), G::uriPartWavRecorded); // unreadable: no take
        return false;
    }
    if (cut) {
        // Over the screen the file was dropped on; OK starts the post-processing.
        Notice::show(Str::str_DLG_TITLE_IMPORTED, Notice::newText(Osp::Base::String(), Str::str_IMPORT_CUT_TXT), job,
                     true);
        return true;
    }
    Main::paintBgAndFx();
    State::setState(job, true, true);
    return true;
}
