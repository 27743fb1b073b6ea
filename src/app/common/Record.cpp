/*
 * Prepares a new recording and waits for the user to start it or go back. onEnter() clears old
 * temporary files and sets up the recorder behind a wait text, and only then offers the soft keys.
 * Starting hands the prepared recorder to the recording state; the other ways out handled here
 * stop it and delete its temporary file.
 */
#include "Record.h"

#include "AudioDev.h"
#include "Event.h"
#include "FileOps.h"
#include "G.h"
#include "Main.h"
#include "Message.h"
#include "MessageAndQuit.h"
#include "Res.h"
#include "SkBar.h"
#include "Str.h"
#include "Tf.h"

namespace {

// This only paints; the caller still has to flush, after drawing the soft keys.
void showWaitText(std::int32_t textId) {
    Main::paintBgAndFx();
    Message::setText(textId, G::fntMedium);
    Message::paint();
}

// Deletes folder + name if it exists; false when it exists and cannot be deleted.
bool removeIfThere(Osp::Base::String* name) {
    if (!FileOps::exists(G::getPlmFolderUri(), name)) return true;
    return FileOps::deleteFile(G::getPlmFolderUri(), name);
}

} // namespace

Record::Record() = default;
Record::~Record() = default;

Osp::Base::String** Record::getSubscriptions() { return G::eventTypesAllStd; }

void Record::stopAndDiscard() {
    // Recording stops first, so the file is no longer being written when it is deleted.
    AudioDev::stopRec();
    removeIfThere(G::uriPartWavRecorded);
}

void Record::onEnter() {
    showWaitText(Str::str_PLEASE_WAIT);
    SkBar::setStr(Res::Null, Res::Null, Res::Null);
    SkBar::paint(false);
    Tf::flush();
    if (!removeIfThere(G::uriPartWavRecorded) || !removeIfThere(G::uriPartWavProcessed)) {
        MessageAndQuit::show(3);
        // Returning here keeps the error message from being painted over by the start prompt.
        return;
    }
    Osp::Base::String* path = G::newRecordedPath();
    bool ok = AudioDev::initRec(path);
    delete path;
    if (!ok) {
        MessageAndQuit::show(6);
        return;
    }
    // Key events still scheduled from the wait are withdrawn, so they cannot trigger the labels
    // about to appear.
    Tf::unschedule(Tf::EV_T_KEY_PRESS, nullptr);
    Tf::unschedule(Tf::EV_T_KEY_RELEASE, nullptr);
    showWaitText(Str::str_START_RECORDING);
    SkBar::setStr(Res::Null, Str::str_SK_RECORD, Str::str_SK_BACK);
    SkBar::paint(false);
    Tf::flush();
}

void Record::onEvent(Event* ev) {
    std::int32_t l = SkBar::update(ev, true);
    if (l == Str::str_SK_RECORD) {
        State::setState(G::stateRecording, true, true);
    } else if (l == Str::str_SK_BACK || ev->type == Tf::EV_T_SYS_PAUSE) {
        stopAndDiscard();
        State::setState(G::stateOptions, true, true);
    } else if (ev->type == Tf::EV_T_SYS_DISPOSE) {
        // The application is ending, so no new state is set.
        stopAndDiscard();
    }
}
