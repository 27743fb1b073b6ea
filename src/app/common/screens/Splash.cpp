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
#include "voice/WavProps.h"

#include "Osp/Io/FileRoots.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <string>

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

bool Splash::leftTake = false;

namespace {

// What lies at one of the application's fixed names in its folder, after clearing it.
enum class AtName { Nothing, TakeLeft, Folder };

// Removes what is at name in the application folder unless it is a folder, or (keepTake) a
// regular file holding more than a header: a link is removed, never followed, and so is a
// pipe, a device or a socket of that name.
AtName clearName(Osp::Base::String* name, bool keepTake) {
    // The name itself, in the folder (a link there leads out of the data folder, and the
    // mapping of paths refuses to name it).
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*G::getPlmFolderUri(), native, Osp::Io::FileRoots::Access::Write))
        return AtName::Nothing;
    if (native.empty() || native.back() != '/') native += '/';
    native += name->ToUtf8();
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return AtName::Nothing;
    if (S_ISDIR(st.st_mode)) return AtName::Folder;
    if (keepTake && S_ISREG(st.st_mode) && st.st_size > WavProps::HEADER_SIZE) return AtName::TakeLeft;
    ::unlink(native.c_str());
    return AtName::Nothing;
}

} // namespace

namespace {

// Why the application folder (or the data folder above it) cannot be had, as an errno:
// ENOTDIR for something not a folder in the way (a file, a link, a pipe), EACCES for a folder
// that does not let it be made, EIO when nothing better is known.
int whyNoFolder() {
    std::string data = Osp::Io::FileRoots::wantedHomeRoot();
    if (data.empty()) return ENOENT;
    struct stat st;
    // The data folder itself: its nearest part that exists must be a folder (links on the way
    // to it are the user's own).
    std::string p = data;
    while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
        std::string::size_type slash = p.find_last_of('/');
        p = slash == std::string::npos || slash == 0 ? std::string() : p.substr(0, slash);
    }
    if (p.empty()) return EIO;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (p != data) return ::access(p.c_str(), W_OK | X_OK) != 0 ? EACCES : EIO;
    // The application folder in it: only a folder of its own (never a link).
    std::string app = data + (data.back() == '/' ? "" : "/") + "Parlomat";
    if (::lstat(app.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? EACCES : ENOTDIR;
    return ::access(data.c_str(), W_OK | X_OK) != 0 ? EACCES : EIO;
}

} // namespace

bool Splash::prepareStorage() {
    FileOps::setRoot();
    G::setDirTones();
    leftTake = false;
    std::int32_t card = FileOps::getAvailMemCard();
    std::int32_t phone = FileOps::getAvailPhone();
    // No storage reports space when the data folder itself cannot be made: nothing can be kept.
    if (card == -1 && phone == -1) {
        MessageAndQuit::showFile(MessageAndQuit::FOLDER_NOT_CREATED, std::string(), whyNoFolder());
        return false;
    }
    G::setPlmFolderUri(G::uriWavFolder);
    if (!FileOps::mkdir(G::getPlmFolderUri())) {
        MessageAndQuit::showFile(MessageAndQuit::FOLDER_NOT_CREATED, std::string(), whyNoFolder());
        return false;
    }
    // A clean end removes both files: a recording still there was left by a run that was
    // killed or crashed, and is offered back (KeepTake). What was made from it goes.
    clearName(G::uriPartWavProcessed, false);
    leftTake = clearName(G::uriPartWavRecorded, true) == AtName::TakeLeft;
    FileOps::removeLeftovers(*G::getPlmFolderUri());
    return true;
}

void Splash::onEnter() {
    showPicture("/Res/splash_top.png", 0, 240, 248);
    showPicture("/Res/splash_eu.png", 248, 240, 72);
    Tf::flush();
    std::int32_t card = FileOps::getAvailMemCard();
    std::int32_t phone = FileOps::getAvailPhone();
    if (card <= 1024 && phone <= 1024) {
        // Too little space to record: said, then the options screen (space may be freed).
        MessageAndQuit::show(MessageAndQuit::FOLDER_FULL, next());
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
        MessageAndQuit::show(MessageAndQuit::NO_SOUND_SYSTEM, next());
        return;
    }
    State::setState(next(), true, true);
}

State* Splash::next() {
    if (!leftTake) return G::stateOptions;
    leftTake = false; // asked once
    return G::stateKeepTake;
}
