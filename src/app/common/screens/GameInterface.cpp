#include "GameInterface.h"

#include <cstring>
#include <memory>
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
#include "Recording.h"
#include "Save.h"
#include "SilentQuestion.h"
#include "SkBar.h"
#include "VolumeOverlay.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "fmk/CanvasGraphics.h"
#include "fmk/GnoArray.h"
#include "fmk/System.h"
#include "pixels/AppImage.h"
#include "resources/Res.h"
#include "resources/ResReport.h"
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
    next_.assign(static_cast<std::size_t>(PIC_W) * PIC_H, 0);
    nextGraphics_ = new CanvasGraphics(reinterpret_cast<unsigned char*>(next_.data()), PIC_W, PIC_H);
    TfCanvas::setFlushHook(&GameInterface::onFlush, this);
}

GameInterface::~GameInterface() {
    AppQuit();
    TfCanvas::setFlushHook(nullptr, nullptr);
    delete nextGraphics_;
    delete graphics;
    delete bitmap;
}

void GameInterface::onFlush(void* self, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    auto* gi = static_cast<GameInterface*>(self);
    // Converting the back buffer may flush itself (the silent-mode question is drawn on a flush).
    if (!gi->inRun_ || gi->inFlush_ || !gi->presenter_ || gi->midlet == nullptr || Tf::canvas == nullptr) return;
    gi->inFlush_ = true;
    gi->flushFrame(Rect{x, y, w, h});
    gi->inFlush_ = false;
}

void GameInterface::convertArea(CanvasGraphics* g, const Rect& a) {
    AppImage* scr = Tf::getScreen();
    if (VolumeOverlay::visible()) {
        // As AppPaintPicture shows it: the volume over a copy of the back buffer.
        AppImage copy(scr);
        VolumeOverlay::paint();
        g->drawRGB(scr->pixels, a.y * scr->w + a.x, scr->w, a.x, a.y, a.w, a.h, false);
        if (g == graphics) keepConverted(scr, a);
        scr->set(&copy);
        return;
    }
    g->drawRGB(scr->pixels, a.y * scr->w + a.x, scr->w, a.x, a.y, a.w, a.h, false);
    if (g == graphics) keepConverted(scr, a);
}

void GameInterface::markWritten(std::int32_t y, std::int32_t h) {
    for (std::int32_t i = y; i < y + h; i++) written_[static_cast<std::size_t>(i)] = true;
}

void GameInterface::keepConverted(const AppImage* scr, const Rect& a) {
    markWritten(a.y, a.h);
    if (!convertedValid_) return;
    for (std::int32_t y = a.y; y < a.y + a.h; y++)
        std::memcpy(converted_.data() + y * PIC_W + a.x, scr->pixels + y * PIC_W + a.x,
                    static_cast<std::size_t>(a.w) * sizeof(std::uint32_t));
}

void GameInterface::convertChanged(AppImage* scr) {
    // The picture is the conversion of converted_: only what differs from it is converted again,
    // in bands of rows as wide as their changes.
    const std::uint32_t* px = scr->pixels;
    std::uint32_t* old = converted_.data();
    std::int32_t bandY = -1, bandX0 = 0, bandX1 = 0;
    auto flushBand = [&](std::int32_t yEnd) {
        if (bandY < 0) return;
        Rect r{bandX0, bandY, bandX1 - bandX0, yEnd - bandY};
        graphics->drawRGB(px, r.y * PIC_W + r.x, PIC_W, r.x, r.y, r.w, r.h, false);
        markWritten(r.y, r.h);
        for (std::int32_t y = r.y; y < r.y + r.h; y++)
            std::memcpy(old + y * PIC_W + r.x, px + y * PIC_W + r.x,
                        static_cast<std::size_t>(r.w) * sizeof(std::uint32_t));
        bandY = -1;
    };
    for (std::int32_t y = 0; y < PIC_H; y++) {
        const std::uint32_t* a = px + y * PIC_W;
        const std::uint32_t* b = old + y * PIC_W;
        if (std::memcmp(a, b, PIC_W * sizeof(std::uint32_t)) == 0) {
            flushBand(y);
            continue;
        }
        std::int32_t x0 = 0, x1 = PIC_W;
        while (a[x0] == b[x0]) x0++;
        while (a[x1 - 1] == b[x1 - 1]) x1--;
        if (bandY < 0) {
            bandY = y;
            bandX0 = x0;
            bandX1 = x1;
        } else {
            bandX0 = x0 < bandX0 ? x0 : bandX0;
            bandX1 = x1 > bandX1 ? x1 : bandX1;
        }
    }
    flushBand(PIC_H);
}

bool GameInterface::changedSince(const Rect& a) {
    if (convertedValid_ && !VolumeOverlay::visible()) {
        // Back buffer pixels the same as those last converted give the same picture.
        const AppImage* scr = Tf::getScreen();
        bool same = true;
        for (std::int32_t y = a.y; y < a.y + a.h && same; y++)
            same = std::memcmp(scr->pixels + y * PIC_W + a.x, converted_.data() + y * PIC_W + a.x,
                               static_cast<std::size_t>(a.w) * sizeof(std::uint32_t)) == 0;
        if (same) return false;
    }
    convertArea(nextGraphics_, a);
    const std::uint16_t* pic = bitmap->GetPixels();
    for (std::int32_t y = a.y; y < a.y + a.h; y++)
        if (std::memcmp(next_.data() + y * PIC_W + a.x, pic + y * PIC_W + a.x, a.w * sizeof(std::uint16_t)) != 0)
            return true;
    return false;
}

void GameInterface::flushFrame(Rect a) {
    // The question and the wrong-orientation hook are drawn over the screen by paint(): the
    // host's picture after the iteration shows them.
    AppImage* scr = Tf::getScreen();
    if (SilentQuestion::isUp() || TfCanvas::wrongRes || scr == nullptr || scr->w != PIC_W || scr->h != PIC_H) return;
    std::int32_t x1 = a.x + a.w < PIC_W ? a.x + a.w : PIC_W, y1 = a.y + a.h < PIC_H ? a.y + a.h : PIC_H;
    a.x = a.x > 0 ? a.x : 0;
    a.y = a.y > 0 ? a.y : 0;
    a.w = x1 - a.x;
    a.h = y1 - a.y;
    if (a.w <= 0 || a.h <= 0) return;
    // What this event flushed before and has painted over since is shown first.
    for (const Rect& f : flushedAreas_) {
        if (!changedSince(f)) continue;
        presenter_();
        flushedAreas_.clear();
        break;
    }
    convertArea(graphics, a);
    constexpr std::size_t MAX_AREAS = 8;
    if (flushedAreas_.size() < MAX_AREAS) {
        flushedAreas_.push_back(a);
    } else {
        flushedAreas_.assign(1, Rect{0, 0, PIC_W, PIC_H});
    }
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
    inRun_ = true;
    flushedAreas_.clear();
    Tf::canvas->run();
    inRun_ = false;
}

void GameInterface::AppPaintPicture() {
    if (midlet == nullptr || Tf::canvas == nullptr) return;
    Osp::Graphics::BufferInfo info;
    bitmap->Lock(info);
    AppImage* scr = Tf::getScreen();
    // The plain case, the back buffer as it is, converts only what changed since it was last
    // converted; the question, the wrong-orientation hook and an empty canvas go the canvas's way.
    bool plain = !TfCanvas::wrongRes && !SilentQuestion::isUp() && scr != nullptr && scr == G::scr && scr->w == PIC_W &&
                 scr->h == PIC_H;
    bool overlay = VolumeOverlay::visible() && G::scr != nullptr;
    // Over a copy: the overlay never stays in the back buffer.
    std::unique_ptr<AppImage> copy(overlay ? new AppImage(G::scr) : nullptr);
    if (overlay) VolumeOverlay::paint();
    if (!plain) {
        Tf::canvas->paint(graphics);
        markWritten(0, PIC_H);
        convertedValid_ = false;
    } else if (convertedValid_) {
        convertChanged(scr);
    } else {
        Tf::canvas->paint(graphics);
        markWritten(0, PIC_H);
        converted_.assign(scr->pixels, scr->pixels + static_cast<std::size_t>(PIC_W) * PIC_H);
        convertedValid_ = true;
    }
    if (overlay) G::scr->set(copy.get());
    bitmap->Unlock();
}

void GameInterface::AppPause() {
    if (midlet != nullptr && Tf::canvas != nullptr) Tf::canvas->hideNotify();
}

void GameInterface::AppResume() {
    if (midlet == nullptr || Tf::canvas == nullptr) return;
    bool silent = SilentQuestion::isSilentMode();
    if (silent && SilentQuestion::mayAsk && !SilentQuestion::asked) {
        SilentQuestion::raise();
    } else if (!SilentQuestion::isUp() || !silent) {
        // A question raised while the application was paused (the options screen entered on a
        // pause) stays up with the scheduler paused until it is answered.
        Tf::canvas->showNotify();
    }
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

std::vector<GameInterface::Rect> GameInterface::takeChanges() {
    const std::uint16_t* pic = bitmap->GetPixels();
    std::vector<Rect> bands;
    if (taken_.empty()) {
        taken_.assign(pic, pic + static_cast<std::size_t>(PIC_W) * PIC_H);
        written_.assign(PIC_H, false);
        bands.push_back(Rect{0, 0, PIC_W, PIC_H});
        return bands;
    }
    // Rows a few apart go into one band: fewer, slightly larger uploads.
    constexpr std::int32_t JOIN_GAP = 8;
    for (std::int32_t y = 0; y < PIC_H; y++) {
        if (!written_[static_cast<std::size_t>(y)]) continue;
        written_[static_cast<std::size_t>(y)] = false;
        const std::uint16_t* a = pic + y * PIC_W;
        std::uint16_t* b = taken_.data() + y * PIC_W;
        if (std::memcmp(a, b, PIC_W * sizeof(std::uint16_t)) == 0) continue;
        std::int32_t x0 = 0, x1 = PIC_W;
        while (a[x0] == b[x0]) x0++;
        while (a[x1 - 1] == b[x1 - 1]) x1--;
        std::memcpy(b + x0, a + x0, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint16_t));
        if (!bands.empty() && y - (bands.back().y + bands.back().h) < JOIN_GAP) {
            Rect& r = bands.back();
            std::int32_t l = r.x < x0 ? r.x : x0;
            std::int32_t rt = r.x + r.w > x1 ? r.x + r.w : x1;
            r = Rect{l, r.y, rt - l, y + 1 - r.y};
        } else {
            bands.push_back(Rect{x0, y, x1 - x0, 1});
        }
    }
    // Too many bands: the last ones become one.
    while (bands.size() > static_cast<std::size_t>(MAX_CHANGES)) {
        Rect b = bands.back();
        bands.pop_back();
        Rect& r = bands.back();
        std::int32_t l = r.x < b.x ? r.x : b.x;
        std::int32_t rt = r.x + r.w > b.x + b.w ? r.x + r.w : b.x + b.w;
        r = Rect{l, r.y, rt - l, b.y + b.h - r.y};
    }
    return bands;
}

std::uint32_t GameInterface::surroundColor() { return Parlomat::pBkgColor; }

std::vector<std::string> GameInterface::takeResourceProblems() { return ResReport::take(); }

bool GameInterface::acceptsImport() const {
    if (midlet == nullptr || Tf::isPaused() || Tf::isDisposed || SilentQuestion::isUp()) return false;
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

bool GameInterface::openLive(std::int32_t fx) {
    if (midlet == nullptr || Tf::isPaused() || Tf::isDisposed || SilentQuestion::isUp()) return false;
    if (State::currState != G::stateOptions && State::currState != G::statePlay) return false;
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
    why.clear();
    auto refuse = [&why](std::string reason, Import kind = Import::Refused) {
        why = std::move(reason);
        return kind;
    };
    if (rate != 8000 && rate != 16000) return refuse("it is not at 8000 or 16000 Hz");
    // The least the loader makes a recording of: one sample at 8000 Hz, two at 16000 Hz.
    const std::int32_t least = rate == 16000 ? 2 : 1;
    if (samples == nullptr || count < least)
        return refuse("it is too short: " + std::to_string(count < 0 ? 0 : count) +
                          (count == 1 ? " sample" : " samples") + " at " + std::to_string(rate) +
                          " Hz, where a recording needs at least " + std::to_string(least),
                      Import::TooShort);
    if (midlet == nullptr || Tf::isDisposed) return refuse("the application is ending");
    if (!acceptsImport()) return refuse("a recording can be dropped on the options or the play screen", Import::NotNow);
    if (G::getPlmFolderUri() == nullptr) return refuse("the application's folder cannot be used");
    if (count > MAX_IMPORT_SECONDS * rate) cut = true;
    State* back = State::currState == G::statePlaying ? G::statePlay : State::currState;
    if (State::currState == G::statePlaying) AudioDev::stopPlay(); // the play screen, sounding
    if (AskDiscard::askImport(samples, count, rate, cut, back)) return Import::Taken;
    return takeImport(samples, count, rate, cut, &why) ? Import::Taken : Import::Refused;
}

bool GameInterface::requestQuit() {
    if (midlet == nullptr || !Active || Tf::isDisposed) return true;
    // While paused (or asking about silent mode) no answer could be given: the end comes at once.
    if (Tf::isPaused() || SilentQuestion::isUp()) return true;
    State* cur = State::currState;
    // A take being recorded: stopped, then asked about.
    if (cur == G::stateRecording) return !static_cast<Recording*>(cur)->stopForQuestion();
    if (!G::takeAtRisk()) return true;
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

bool GameInterface::askingToDiscard() const { return midlet != nullptr && State::currState == G::stateAskDiscard; }

void GameInterface::setSoundDevice(bool present) { AudioDev::noSoundDevice = !present; }

bool GameInterface::takeImport(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut,
                               std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (samples == nullptr || count <= 0) return fail("it holds no samples");
    if (G::getPlmFolderUri() == nullptr) return fail("the application's folder cannot be used");
    std::int32_t n = count < MAX_IMPORT_SECONDS * rate ? count : MAX_IMPORT_SECONDS * rate;
    std::vector<std::int32_t> wide(samples, samples + n);
    std::unique_ptr<Osp::Base::String> path(G::newRecordedPath());
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write))
        return fail("the application's folder cannot be used");
    std::string reason;
    if (!WavFile::save(native, wide.data(), n, rate, &reason))
        return fail("the recording cannot be written to " + native + ": " + reason);
    // The processed file held the old recording's effect: it is stale now, and so is the take.
    FileOps::deleteFile(G::getPlmFolderUri(), G::uriPartWavProcessed);
    G::setLastPlayedFx(-1);
    G::takeUnsaved = false;
    // Post-processed like a fresh recording, through a pause too.
    Process* job = Process::prepare(G::fxMicPostProc, path.release(), G::statePlay, nullptr);
    if (job == nullptr) {
        FileOps::deleteFile(G::getPlmFolderUri(), G::uriPartWavRecorded); // unreadable: no take
        return fail("the recording written to " + native + " cannot be read back");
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
