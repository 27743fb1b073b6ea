#include "Save.h"

#include <cstdlib>
#include <string>

#include "Fx.h"
#include "G.h"
#include "Header.h"
#include "Main.h"
#include "Message.h"
#include "MessageAndQuit.h"
#include "Osp/Io/FileRoots.h"
#include "Parlomat.h"
#include "Process.h"
#include "SkBar.h"
#include "audio/FileOps.h"
#include "events/Tf.h"
#include "resources/Res.h"
#include "resources/Str.h"

std::int32_t Save::uriStrId = Res::Null;
Osp::Base::String* Save::savedPath = nullptr;
std::map<std::int32_t, Osp::Base::String> Save::savedFromTake;
std::int32_t Save::saves = 0;

Save::Save() : fileName(nullptr) {}

Save::~Save() { delete fileName; }

void Save::static_dtor() {
    delete savedPath;
    savedPath = nullptr;
    savedFromTake.clear();
}

void Save::static_ctor() {
    uriStrId = Res::addStr("");
    delete savedPath;
    savedPath = nullptr;
    saves = 0;
    savedFromTake.clear();
}

// The string stays owned here and the next save deletes it, so a caller must not hold on to the
// pointer.
Osp::Base::String* Save::lastSavedPath() { return savedPath; }

std::int32_t Save::savedCount() { return saves; }

Osp::Base::String** Save::getSubscriptions() { return G::eventTypesAllStd; }

void Save::onEnter() {
    if (G::takeUnsaved) {
        savedFromTake.clear(); // a new take
    } else {
        auto done = savedFromTake.find(G::getCurrFx());
        if (done != savedFromTake.end() && FileOps::exists(done->second)) {
            // The same take and effect: the file made before says it all, no second copy.
            Main::paintBgAndFx();
            Header::set(false, false, false, false);
            showSaved(Str::str_LBL_ALREADY_SAVED_AS, done->second);
            return;
        }
    }
    if (G::getLastPlayedFx() != G::getCurrFx()) {
        Process::start(G::fxs[G::getCurrFx()]->wavProc, G::newProcessedPath(), this, G::stateOptions);
        return;
    }
    Main::paintBgAndFx();
    Header::set(false, false, false, false);
    Header::paint(false);
    SkBar::setStr(Res::Null, Res::Null, Res::Null);
    SkBar::paint(true);
    Tf::flush();
    if (!FileOps::exists(G::getPlmFolderUri(), G::uriPartWavProcessed)) {
        MessageAndQuit::show(MessageAndQuit::FILE_ERROR);
        return;
    }
    Osp::Base::String prefix("rec_");
    Osp::Base::String suffix(".wav");
    Osp::Base::String* from = G::newProcessedPath();
    Osp::Base::String to;
    FileOps::CopyResult r = FileOps::COPY_TAKEN;
    std::string why;
    // A name taken by another program between the listing and the copy is left alone: the next
    // free one is asked for. The bound only keeps a folder that fills as fast as this looks from
    // holding the screen for ever.
    for (std::int32_t tries = 0; r == FileOps::COPY_TAKEN && tries < MAX_TRIES; tries++) {
        delete fileName;
        fileName = FileOps::getNextAvailableName(*G::getPlmFolderUri(), prefix, suffix);
        if (fileName == nullptr) break;
        to = *G::getPlmFolderUri();
        to.Append(*fileName);
        r = FileOps::copyAsNew(*from, to, &why);
    }
    delete from;
    if (r != FileOps::COPY_DONE) {
        // No free name at all (every number in use), or the copy could not be written: a full
        // disk as such, any other failure with the file and the writer's reason.
        if (r != FileOps::COPY_FAILED) {
            MessageAndQuit::show(MessageAndQuit::FILE_ERROR);
        } else if (why.empty() || MessageAndQuit::isDiskFull(why)) {
            MessageAndQuit::show(MessageAndQuit::FOLDER_FULL);
        } else {
            std::string native;
            Osp::Io::FileRoots::toNativePath(to, native);
            MessageAndQuit::showFileReason(MessageAndQuit::FILE_WRITE_FAILED, native.empty() ? to.ToUtf8() : native,
                                           why);
        }
        return;
    }
    G::takeUnsaved = false;
    delete savedPath;
    savedPath = new Osp::Base::String(to);
    saves++;
    savedFromTake[G::getCurrFx()] = to;
    Main::paintBgAndFx();
    showSaved(Str::str_LBL_SOUND_SAVED_AS, to);
}

void Save::showSaved(std::int32_t headingId, const Osp::Base::String& path) {
    Header::paint(false);
    SkBar::setStr(Res::Null, Str::str_SK_OK, Res::Null);
    SkBar::paint(false);
    std::string native;
    Osp::Io::FileRoots::toNativePath(path, native);
    Res::replaceStr(uriStrId, Message::pathText(native, G::fntSmall));
    Message::setText(headingId, G::fntMedium, uriStrId, G::fntSmall);
    Message::paint();
    Tf::flush();
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
    Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
}

void Save::onEvent(Event* ev) {
    if (SkBar::update(ev, true) == Str::str_SK_OK) State::setState(G::stateOptions, true, true);
}
