#include "Parlomat.h"

#include "G.h"
#include "Splash.h"
#include "audio/FileOps.h"
#include "events/State.h"
#include "events/Tf.h"
#include "pixels/AppImage.h"
#include "resources/Res.h"

std::uint32_t Parlomat::pBkgColor = Parlomat::BKG_FIRST_START;

Parlomat::Parlomat() = default;
Parlomat::~Parlomat() = default;

void Parlomat::onInit() {
    AppImage* scr = Tf::getScreen();
    if (scr != nullptr) scr->set(BKG_FIRST_START);
    Tf::flush();
    // The storage first: an error that ends the application comes before any question.
    if (!Splash::prepareStorage()) return;
    G::loadVolume();
    G::loadQuality();
    G::loadVoice();
    std::int32_t lang = G::getSavedLang();
    if (lang == -1) {
        pBkgColor = BKG_FIRST_START;
        State::setState(G::stateFirstLang, true, true);
    } else {
        pBkgColor = BKG_RUNNING;
        Res::setCurrLangIndex(lang);
        State::setState(G::stateSplash, true, true);
    }
}

void Parlomat::onShutDown() {
    // Ended before the take left behind was answered about: it is asked about again next time.
    if ((Splash::leftTake || State::currState == G::stateKeepTake) && G::uriWavFolder != nullptr)
        FileOps::deleteFile(G::uriWavFolder, G::uriPartWavProcessed);
    else
        deleteTempFiles();
}

void Parlomat::deleteTempFiles() {
    // Without an application folder there is nowhere to delete from.
    if (G::uriWavFolder == nullptr) return;
    FileOps::deleteFile(G::uriWavFolder, G::uriPartWavRecorded);
    FileOps::deleteFile(G::uriWavFolder, G::uriPartWavProcessed);
}

void Parlomat::static_ctor() { pBkgColor = BKG_FIRST_START; }
