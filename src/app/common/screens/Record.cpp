#include "Record.h"

#include "G.h"
#include "Main.h"
#include "Message.h"
#include "MessageAndQuit.h"
#include "Osp/Io/FileRoots.h"
#include "SkBar.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Event.h"
#include "events/Tf.h"
#include "resources/Res.h"
#include "resources/Str.h"

#include <string>

namespace {

// The effect picture under a message, with the given middle and right soft keys.
void showWaitText(std::int32_t textId, std::int32_t msk, std::int32_t rsk) {
    Main::paintBgAndFx();
    Message::setText(textId, G::fntMedium);
    Message::paint();
    SkBar::setStr(Res::Null, msk, rsk);
    SkBar::paint(false);
    Tf::flush();
}

} // namespace

Record::Record() = default;
Record::~Record() = default;

Osp::Base::String** Record::getSubscriptions() { return G::eventTypesAllStd; }

bool Record::removeIfThere(Osp::Base::String* name) {
    // A file that is not there counts as removed, so entering without an earlier take is no error.
    if (!FileOps::exists(G::getPlmFolderUri(), name)) return true;
    return FileOps::deleteFile(G::getPlmFolderUri(), name);
}

void Record::stopAndDiscard() {
    // Stopping comes first, so that the recorder is done with the file when it is deleted.
    AudioDev::stopRec();
    removeIfThere(G::uriPartWavRecorded);
}

void Record::onEnter() {
    showWaitText(Str::str_PLEASE_WAIT, Res::Null, Res::Null);
    // What cannot be removed at the recording's name (a folder) is named when the file is made.
    removeIfThere(G::uriPartWavRecorded);
    if (!removeIfThere(G::uriPartWavProcessed)) {
        MessageAndQuit::show(MessageAndQuit::FILE_ERROR);
        return;
    }
    G::takeUnsaved = false; // the take is gone
    Osp::Base::String* path = G::newRecordedPath();
    bool ok = AudioDev::initRec(path);
    std::string native;
    Osp::Io::FileRoots::toNativePath(*path, native);
    delete path;
    if (!ok) {
        // The file's failure is the file's, with its cause; only the recorder's is the device's.
        if (AudioDev::recordFileError != 0)
            MessageAndQuit::showFile(MessageAndQuit::REC_FILE_FAILED, native, AudioDev::recordFileError);
        else
            MessageAndQuit::show(MessageAndQuit::NO_AUDIO_DEVICE);
        return;
    }
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
    Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
    showWaitText(Str::str_START_RECORDING, Str::str_SK_RECORD, Str::str_SK_BACK);
}

void Record::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    if (l == Str::str_SK_RECORD) {
        State::setState(G::stateRecording, true, true);
    } else if (l == Str::str_SK_BACK || ev->type == Tf::EV_T_SYS_PAUSE) {
        stopAndDiscard();
        State::setState(G::stateOptions, true, true);
    } else if (ev->type == Tf::EV_T_SYS_DISPOSE) {
        // No state follows a disposal; just the recorder and its file are cleared up.
        stopAndDiscard();
    }
}
