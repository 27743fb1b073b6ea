#include "Recording.h"

#include "AskDiscard.h"
#include "G.h"
#include "Main.h"
#include "MessageAndQuit.h"
#include "Process.h"
#include "Progress.h"
#include "Record.h"
#include "SkBar.h"
#include "audio/AudioDev.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/System.h"
#include "painters/PaColor.h"
#include "painters/PaImage.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextLabel.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

std::int32_t Recording::timeStrId = Res::Null;

void Recording::static_ctor() { timeStrId = Res::addStr(""); }

Recording::Recording() : startMs(0), lastMs(0), frame(0), asking(false) {}
Recording::~Recording() = default;

Osp::Base::String** Recording::getSubscriptions() { return G::eventTypesRecording; }

std::int32_t Recording::progressFor(std::int32_t elapsed) {
    std::int64_t v = ((static_cast<std::int64_t>(elapsed) << 10) + 10000) / 20000;
    if (v < 0) v = 0;
    if (v > 1024) v = 1024;
    return static_cast<std::int32_t>(v);
}

std::int32_t Recording::levelSteps(std::int32_t peak) {
    // 32768 * 10^(dB / 20) for -51, -45, ... -3 dB, rounded down.
    static constexpr std::int32_t AT[LEVEL_STEPS] = {92, 184, 367, 733, 1463, 2918, 5827, 11627, 23197};
    std::int32_t n = 0;
    while (n < LEVEL_STEPS && peak >= AT[n]) n++;
    return n;
}

void Recording::paintMeter(std::int32_t elapsed, std::int32_t steps) {
    // The row between the bar and the bottom of the progress box (10, 75, 220, 100).
    constexpr std::int32_t ROW_X = 30, ROW_Y = 150, ROW_W = 180, ROW_H = 16;
    constexpr std::int32_t STEP_W = 8, STEP_GAP = 3, STEP_H = 12;
    Bounds row(ROW_X, ROW_Y, ROW_W, ROW_H);
    Main::paintBgAndFx(&row);
    Bounds::set(G::psWndBg, 10, 75, 220, 100);
    G::psWndBg->paintOn(G::scr, 0, 0, &row, nullptr);
    std::int32_t s = elapsed < 0 ? 0 : elapsed / 1000;
    if (s > MAX_MS / 1000) s = MAX_MS / 1000;
    char text[8] = {'0', ':', static_cast<char>('0' + s / 10), static_cast<char>('0' + s % 10), 0};
    Res::replaceStr(timeStrId, new Osp::Base::String(text));
    PaTextLabel label(timeStrId, G::fntSmall, 0xFFFFFFFF, 0, 0);
    Bounds::setPos(&label, Bounds::LEFT | Bounds::TOP, ROW_X, ROW_Y);
    label.paintOn(G::scr, 0, 0, &row, nullptr);
    PaColor step;
    std::int32_t x0 = ROW_X + ROW_W - (LEVEL_STEPS * STEP_W + (LEVEL_STEPS - 1) * STEP_GAP);
    for (std::int32_t i = 0; i < LEVEL_STEPS; i++) {
        // As the volume's steps: white, the unlit ones at 5/16, growing to the right.
        step.setArgb(i < steps ? 0xFFFFFFFF : 0x50505050);
        std::int32_t h = STEP_H / 3 + (STEP_H - STEP_H / 3) * i / (LEVEL_STEPS - 1);
        Bounds::set(&step, x0 + i * (STEP_W + STEP_GAP), ROW_Y + (ROW_H + STEP_H) / 2 - h, STEP_W, h);
        step.paintOn(G::scr, 0, 0, &row, nullptr);
    }
    Tf::flush(&row);
}

void Recording::paintWheels(std::int32_t f) {
    // Frame 0 is the background itself; the others are drawn over it.
    PaImage* frames[6] = {nullptr, G::piWheels15, G::piWheels30, G::piWheels45, G::piWheels60, G::piWheels75};
    Main::paintBg(G::piWheels15, nullptr);
    if (PaImage* p = frames[f % 6]) p->paintOn(G::scr, 0, 0, G::piWheels15, nullptr);
}

void Recording::onEnter() {
    if (!AudioDev::startRec()) {
        Record::stopAndDiscard();
        MessageAndQuit::show(MessageAndQuit::NO_AUDIO_DEVICE);
        return;
    }
    Tf::schedEvent(G::EV_T_TIME_OUT, nullptr, nullptr, MAX_MS);
    startMs = System::currentTimeMillis();
    showProgressBox(Str::str_LBL_RECORDING);
    paintMeter(0, 0);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, FRAME_MS);
    frame = 0;
    lastMs = startMs;
    barShowsStop = false;
    G::setLastPlayedFx(-1);
}

void Recording::showProgressBox(std::int32_t titleId) {
    Main::paintBgAndFx();
    Progress::paintInit(titleId);
    Progress::paintProgress(0);
    SkBar::setStr(Res::Null, Res::Null, Res::Null);
    SkBar::paint(false);
    Tf::flush();
}

void Recording::onExit() {
    Tf::unschedule(G::EV_T_TIME_OUT, nullptr);
    Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
}

void Recording::animate() {
    if (AudioDev::writeFailed) {
        // The folder is full: nothing more of the take can be kept, so the recording ends here.
        finish(true);
        return;
    }
    if (AudioDev::capturedLength > 0 && !barShowsStop) {
        // Painted again only after another event (a key may have shown itself pressed there).
        SkBar::setStr(Res::Null, Str::str_SK_STOP, Res::Null);
        SkBar::paint(true);
        barShowsStop = true;
    }
    std::int32_t now = System::currentTimeMillis();
    std::int32_t elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(startMs));
    Progress::paintProgress(progressFor(elapsed));
    paintMeter(elapsed, levelSteps(AudioDev::inputPeak()));
    if ((frame & 31) > 15) {
        Main::paintBg(G::piMicLedFlash, nullptr);
    } else {
        G::piMicLedFlash->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    }
    paintWheels(frame);
    G::piButtonsRec->paintOn(G::scr, 0, 0, G::scrB, nullptr);
    Progress::flushProgress();
    Tf::flush(G::piMicLedFlash);
    Tf::flush(G::piWheels15);
    Tf::flush(G::piButtonsRec);
    if (elapsed < MAX_MS) Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, FRAME_MS);
    frame += 1;
    if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(lastMs)) > 7000)
        lastMs = now;
}

void Recording::onEvent(Event* ev) {
    if (ev->type == Tf::EV_T_UPDATE) {
        animate();
        return;
    }
    barShowsStop = false;
    std::int32_t l = SkBar::update(ev, true);
    // Escape (the right key) stops as Stop does, once there is sound to keep.
    bool escape = ev->type == Tf::EV_T_KEY_PRESS && ev->subType == Tf::EV_ST_KEY_RSK && AudioDev::capturedLength > 0;
    bool stop = l == Str::str_SK_STOP || escape || ev->type == G::EV_T_TIME_OUT;
    bool discard = ev->type == Tf::EV_T_SYS_PAUSE || ev->type == Tf::EV_T_SYS_DISPOSE;
    if (stop || discard) finish(stop);
}

bool Recording::stopForQuestion() {
    if (State::currState != this || AudioDev::capturedLength <= 0) return false;
    asking = true;
    finish(true);
    asking = false;
    return State::currState == G::stateAskDiscard;
}

void Recording::finish(bool keep) {
    barShowsStop = false;
    showProgressBox(Str::str_PLEASE_WAIT);
    bool full = AudioDev::writeFailed;
    std::int32_t written = AudioDev::recordLength;
    if (!AudioDev::stopRec()) {
        Record::removeIfThere(G::uriPartWavRecorded);
        MessageAndQuit::show(MessageAndQuit::NO_AUDIO_DEVICE);
        return;
    }
    if (!keep) {
        if (!Record::removeIfThere(G::uriPartWavRecorded)) {
            MessageAndQuit::show(MessageAndQuit::FILE_ERROR);
        } else {
            State::setState(G::stateOptions, true, true);
        }
        return;
    }
    if (full && written == 0) {
        // The folder was full from the start: there is no take.
        Record::removeIfThere(G::uriPartWavRecorded);
        MessageAndQuit::show(MessageAndQuit::RECORDING_LOST);
        return;
    }
    // The post-processing goes on through a pause: the take is never left half made.
    Process* job = Process::prepare(G::fxMicPostProc, G::newRecordedPath(), G::statePlay, nullptr);
    if (job == nullptr) {
        // A recording that cannot be read back is no take (the file error is shown).
        Record::removeIfThere(G::uriPartWavRecorded);
        return;
    }
    Main::paintBgAndFx();
    SkBar::paint(false);
    if (asking) {
        AskDiscard::askAnyway(AskDiscard::THEN_QUIT, job);
    } else if (full) {
        // The take ends where the folder filled; the user hears of it before it is made ready.
        MessageAndQuit::show(MessageAndQuit::RECORDING_CUT, job);
    } else {
        State::setState(job, true, true);
    }
}

bool Recording::onQuitRequest() { return !stopForQuestion(); }
