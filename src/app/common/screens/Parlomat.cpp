#include "Parlomat.h"

#include <string>

#include "G.h"
#include "Osp/Io/File.h"
#include "Osp/Io/FileRoots.h"
#include "Splash.h"
#include "audio/FileOps.h"
#include "events/State.h"
#include "events/Tf.h"
#include "fmk/FileInputStream.h"
#include "fmk/GnoArray.h"
#include "pixels/AppImage.h"
#include "resources/Res.h"
#include "voice/WavFile.h"
#include "voice/WavProps.h"

static_assert(Parlomat::TEMP_HDR_LEN == WavFile::HEADER_SIZE && Parlomat::TEMP_SMP_LEN == WavFile::BLOCK_BYTES,
              "the scratch buffers are WavFile's work buffers");

std::uint32_t Parlomat::pBkgColor = Parlomat::BKG_FIRST_START;
signed char* Parlomat::TempHdrBuf = nullptr;
signed char* Parlomat::TempSmpBuf = nullptr;

Parlomat::Parlomat() = default;
Parlomat::~Parlomat() = default;

void Parlomat::onInit() {
    AppImage* scr = Tf::getScreen();
    if (scr != nullptr) scr->set(BKG_FIRST_START);
    Tf::flush();
    // The storage first: an error that ends the application comes before any question.
    if (!Splash::prepareStorage()) return;
    G::loadVolume();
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
    if (G::uriWavFolder == nullptr) return;
    FileOps::deleteFile(G::uriWavFolder, G::uriPartWavRecorded);
    FileOps::deleteFile(G::uriWavFolder, G::uriPartWavProcessed);
}

std::int32_t* Parlomat::loadLastRec8Khz() {
    Osp::Base::String* path = G::newRecordedPath();
    std::int32_t* samples = G::getPlmFolderUri() != nullptr ? loadWavTo8Khz(*path) : nullptr;
    delete path;
    return samples;
}

void Parlomat::static_ctor() {
    pBkgColor = BKG_FIRST_START;
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    TempHdrBuf = newArr<signed char>(TEMP_HDR_LEN);
    TempSmpBuf = newArr<signed char>(TEMP_SMP_LEN);
}

void Parlomat::static_dtor() {
    deleteArrFunc(TempHdrBuf);
    deleteArrFunc(TempSmpBuf);
    TempHdrBuf = nullptr;
    TempSmpBuf = nullptr;
}

bool Parlomat::checkMemCardRemoved() { return true; }

bool Parlomat::checkEnoughSpace() { return true; }

bool Parlomat::save8KhzWav(std::int32_t* samples, Osp::Base::String* path) {
    if (!checkMemCardRemoved() || !checkEnoughSpace()) return false;
    if (!path || !samples || !TempHdrBuf || !TempSmpBuf) return false;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write)) return false;
    return WavFile::save(native, samples, arrLen(samples), 8000, WavFile::Buffers{TempHdrBuf, TempSmpBuf});
}

std::int32_t* Parlomat::loadWavTo8Khz(Osp::Base::String& path) {
    if (!checkMemCardRemoved()) return nullptr;
    if (!TempHdrBuf || !TempSmpBuf) return nullptr;
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(path, native)) return nullptr;
    return WavFile::load8Khz(native, WavFile::Buffers{TempHdrBuf, TempSmpBuf});
}
