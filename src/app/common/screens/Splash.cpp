#include "Splash.h"

#include "G.h"
#include "MessageAndQuit.h"
#include "Parlomat.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/MIDlet.h"
#include "events/Tf.h"
#include "fmk/FileInputStream.h"
#include "pixels/AppImage.h"
#include "resources/ResReport.h"

namespace {

// Copies the area (0, 0, w, h) of the picture at path into the back buffer at (0, y).
void showPicture(const char* path, std::int32_t y, std::int32_t w, std::int32_t h) {
    FileInputStream* in = MIDlet::getResourceAsStream(path);
    const char* failure = nullptr;
    AppImage* img = Tf::loadImage(in, &failure);
    if (!in->isOpen())
        ResReport::loadFailed(Osp::Base::String(path), "picture", ResReport::whyUnopened(Osp::Base::String(path)));
    else if (failure)
        ResReport::loadFailed(Osp::Base::String(path), "picture", failure);
    if (img != nullptr && img->w > 0) G::scr->set(img, 0, 0, w < img->w ? w : img->w, h < img->h ? h : img->h, 0, y);
    in->close();
    delete in;
    delete img;
}

} // namespace

Splash::Splash() : toldNoSound(false) {}
Splash::~Splash() = default;

Osp::Base::String** Splash::getSubscriptions() { return G::eventTypesAllStd; }

void Splash::onEnter() {
    FileOps::setRoot();
    G::setDirTones();
    showPicture("/Res/splash_top.png", 0, 240, 248);
    showPicture("/Res/splash_eu.png", 248, 240, 72);
    Tf::flush();
    std::int32_t card = FileOps::getAvailMemCard();
    std::int32_t phone = FileOps::getAvailPhone();
    // No storage reports space when the data folder itself cannot be made: nothing can be kept.
    if (card == -1 && phone == -1) {
        MessageAndQuit::show(MessageAndQuit::FOLDER_NOT_CREATED);
        return;
    }
    G::setPlmFolderUri(G::uriWavFolder);
    if (!FileOps::mkdir(G::getPlmFolderUri())) {
        MessageAndQuit::show(MessageAndQuit::FOLDER_NOT_CREATED);
        return;
    }
    Parlomat::deleteTempFiles();
    FileOps::removeLeftovers(*G::getPlmFolderUri());
    if (card <= 1024 && phone <= 1024) {
        // Too little space to record: said, then the options screen (space may be freed).
        MessageAndQuit::show(MessageAndQuit::FOLDER_FULL);
        return;
    }
    Tf::schedEvent(Tf::EV_T_UPDATE, nullptr, nullptr, SHOW_MS);
}

void Splash::onEvent(Event* ev) {
    bool key = ev->type == Tf::EV_T_KEY_PRESS && ev->subType == Tf::EV_ST_KEY_MSK;
    if (ev->type != Tf::EV_T_UPDATE && !key && ev->type != Tf::EV_T_POINTER_RELEASE) return;
    Tf::unschedule(Tf::EV_T_UPDATE, nullptr);
    if (AudioDev::noSoundDevice && !toldNoSound) {
        // Said once: everything but recording and playback still works.
        toldNoSound = true;
        MessageAndQuit::show(MessageAndQuit::NO_SOUND_SYSTEM);
        return;
    }
    State::setState(G::stateOptions, true, true);
}
