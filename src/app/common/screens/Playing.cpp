/*
 * Entering draws a still screen, starts the sound and schedules the first update event; each
 * update then paints one frame and schedules the next, so the animation runs as a chain of single
 * events. Stop, the end of the sound, a pause or a dispose breaks the chain by changing state, and
 * leaving unschedules what is still pending.
 */
#include "Playing.h"

#include "AskDiscard.h"
#include "G.h"
#include "Header.h"
#include "Main.h"
#include "MessageAndQuit.h"
#include "Recording.h"
#include "Scroller.h"
#include "SkBar.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "fmk/System.h"
#include "painters/PaImage.h"
#include "painters/PaStretcher.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

Playing::Playing() : startMs(0), frame(0) {}
Playing::~Playing() = default;

Osp::Base::String** Playing::getSubscriptions() { return G::eventTypesPlaying; }

void Playing::paintStill() {
    Main::paintBg();
    SkBar::setStr(Res::Null, Res::Null, Res::Null);
    SkBar::paint(true);
    Header::paint(true);
    Scroller::paint(true);
    Tf::flush();
}

void Playing::onEnter() {
    Header::set(false, true, false, false);
    paintStill();
    // Both failure exits come before the first update is scheduled, so no frame is painted over
    // the error message.
    if (!FileOps::exists(G::getPlmFolderUri(), G::uriPartWavProcessed)) {
        MessageAndQuit::show(MessageAndQuit::FILE_ERROR);
        return;
    }
    Osp::Base::String* path = G::newProcessedPath();
    bool ok = AudioDev::startPlay(path, G::EV_T_END_OF_MEDIA);
    delete path;
    if (!ok) {
        MessageAndQuit::show(MessageAndQuit::NO_AUDIO_DEVICE, G::statePlay);
        return;
    }
    startMs = System::currentTimeMillis();
    SkBar::setStr(Res::Null, Str::str_SK_STOP, Res::Null);
    SkBar::paint(true);
    Tf::flush(G::psSkBg);
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, FRAME_MS);
}

void Playing::onExit() {
    // A leftover end or update event must not reach the screen that follows.
    Tf::unschedule(G::EV_T_END_OF_MEDIA, nullptr);
    Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
}

void Playing::onEvent(Event* ev) {
    if (ev->type == Tf::EV_T_UPDATE) {
        // The wheels repeat every six frames: frame 7 shows the same picture as frame 1.
        Recording::paintWheels(frame);
        G::piButtonsPlay->paintOn(G::scr, 0, 0, G::scrB, nullptr);
        Tf::flush(G::piMicLedFlash);
        Tf::flush(G::piWheels15);
        Tf::flush(G::piButtonsPlay);
        std::int32_t now = System::currentTimeMillis();
        // Unsigned subtraction survives the clock's wrap: from 2147483000 to -2147483296 gives
        // 1000 ms.
        if (static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(startMs)) > 7000)
            startMs = now;
        Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, FRAME_MS);
        frame += 1;
        return;
    }
    std::int32_t l = SkBar::update(ev, true);
    if (l == Str::str_SK_STOP || ev->type == G::EV_T_END_OF_MEDIA || ev->type == Tf::EV_T_SYS_PAUSE ||
        ev->type == Tf::EV_T_SYS_DISPOSE) {
        paintStill();
        AudioDev::stopPlay();
        State::setState(G::statePlay, true, true);
    }
}

bool Playing::onQuitRequest() {
    if (!G::takeAtRisk()) return true;
    // The sound stops only when the question is due; otherwise quitting is allowed at once.
    AudioDev::stopPlay();
    return AskDiscard::askBeforeQuit(G::statePlay);
}
