/*
 * Turns samples from the host into the current recording, or tells the user why a file was not
 * taken. offer() checks rate, length and the current screen, stops a running playback, then lets
 * AskDiscard take the samples over for its question or passes them straight to take(). take()
 * writes the recording file, drops the stale processed one and hands a Process job to State,
 * directly or behind a notice. offer() and showRefused() both depend on accepts(), which goes by
 * State::currState.
 */
#include "TakeImport.h"

#include "MessageAndQuit.h"

#include <memory>
#include <string>
#include <vector>

#include "AskDiscard.h"
#include "G.h"
#include "Main.h"
#include "Notice.h"
#include "Osp/Io/FileRoots.h"
#include "Process.h"
#include "SilentQuestion.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "resources/Str.h"
#include "voice/WavFile.h"

bool TakeImport::accepts() {
    if (Tf::canvas == nullptr || Tf::isPaused() || Tf::isDisposed || SilentQuestion::isUp()) return false;
    return State::currState == G::stateOptions || State::currState == G::statePlay ||
           State::currState == G::statePlaying;
}

TakeImport::Outcome TakeImport::offer(const std::int16_t* samples, std::int32_t count, std::int32_t rate,
                                      std::string& why, bool cut) {
    why.clear();
    auto refuse = [&why](std::string reason, Outcome kind = Outcome::Refused) {
        why = std::move(reason);
        return kind;
    };
    // At full quality an import keeps its own rate.
    if (G::fullQuality ? rate < WavFile::MIN_RATE || rate > WavFile::MAX_RATE : rate != 8000 && rate != 16000)
        return refuse(G::fullQuality ? "it is not at 8000 to 192000 Hz" : "it is not at 8000 or 16000 Hz");
    // The least the loader makes a recording of: one sample at 8000 Hz, two at 16000 Hz.
    const std::int32_t least = rate == 16000 ? 2 : 1;
    // One sample at 16000 Hz gives least = 2 and so TooShort, while one at 8000 Hz passes. A
    // negative count is reported as 0 samples.
    if (samples == nullptr || count < least)
        return refuse("it is too short: " + std::to_string(count < 0 ? 0 : count) +
                          (count == 1 ? " sample" : " samples") + " at " + std::to_string(rate) +
                          " Hz, where a recording needs at least " + std::to_string(least),
                      Outcome::TooShort);
    // Tested ahead of accepts(), which is false in these cases too: an ending application has to
    // give Refused, not NotNow, which invites another try.
    if (Tf::canvas == nullptr || Tf::isDisposed) return refuse("the application is ending");
    if (!accepts()) return refuse("a recording can be dropped on the options or the play screen", Outcome::NotNow);
    if (G::getPlmFolderUri() == nullptr) return refuse("the application's folder cannot be used");
    // At 8000 Hz the limit is 20 * 8000 = 160000 samples: 160001 sets cut, exactly 160000 leaves
    // the caller's value.
    if (count > MAX_SECONDS * rate) cut = true;
    State* back = State::currState == G::statePlaying ? G::statePlay : State::currState;
    // The sound stops before the discard question, so a No finds the play screen silent; back is
    // statePlay for that reason.
    if (State::currState == G::statePlaying) AudioDev::stopPlay(); // the play screen, sounding
    // True means the question has taken over and take() is not called from here; false means there
    // is nothing to ask.
    if (AskDiscard::askImport(samples, count, rate, cut, back)) return Outcome::Taken;
    return take(samples, count, rate, cut, &why) ? Outcome::Taken : Outcome::Refused;
}

bool TakeImport::take(const std::int16_t* samples, std::int32_t count, std::int32_t rate, bool cut, std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    // Tested again because take() can be called without offer(). The rate is not tested here, so
    // the caller must have checked it.
    if (samples == nullptr || count <= 0) return fail("it holds no samples");
    if (G::getPlmFolderUri() == nullptr) return fail("the application's folder cannot be used");
    std::int32_t n = count < MAX_SECONDS * rate ? count : MAX_SECONDS * rate;
    // save() is given 32-bit samples, so the first n are widened into a copy and the caller's
    // array stays unchanged.
    std::vector<std::int32_t> wide(samples, samples + n);
    std::unique_ptr<Osp::Base::String> path(G::newRecordedPath());
    std::string native;
    if (!Osp::Io::FileRoots::toNativePath(*path, native, Osp::Io::FileRoots::Access::Write))
        return fail("the application's folder cannot be used");
    std::string reason;
    // A failed write returns before the steps below, so the processed file, the last played effect
    // and the unsaved mark stay as they were.
    if (!WavFile::save(native, wide.data(), n, rate, &reason)) {
        // Said in the window too, with the file and the writer's reason; OK goes back.
        if (MessageAndQuit::isDiskFull(reason))
            MessageAndQuit::show(MessageAndQuit::RECORDING_LOST, State::currState);
        else
            MessageAndQuit::showFileReason(MessageAndQuit::REC_WRITE_FAILED, native, reason, State::currState);
        return fail("the recording cannot be written to " + native + ": " + reason);
    }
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
        // True means that the recording is written and its job waits behind the notice, not that
        // the post-processing has run.
        return true;
    }
    Main::paintBgAndFx();
    State::setState(job, true, true);
    return true;
}

bool TakeImport::showRefused(Problem why, const std::string& name) {
    if (!accepts()) return false;
    // This first value also serves a Problem that matches no case.
    std::int32_t id = Str::str_IMPORT_NOT_AUDIO_TXT;
    switch (why) {
    case Problem::Missing: id = Str::str_IMPORT_MISSING_TXT; break;
    case Problem::Folder: id = Str::str_IMPORT_FOLDER_TXT; break;
    case Problem::Unreadable: id = Str::str_IMPORT_UNREADABLE_TXT; break;
    case Problem::Empty: id = Str::str_IMPORT_EMPTY_TXT; break;
    case Problem::NotAudio: id = Str::str_IMPORT_NOT_AUDIO_TXT; break;
    case Problem::Damaged: id = Str::str_IMPORT_DAMAGED_TXT; break;
    }
    // Back to the play screen itself when it was sounding.
    State* back = State::currState == G::statePlaying ? G::statePlay : State::currState;
    // Reached only once accepts() has passed, so a call that returns false leaves the playback
    // running.
    if (State::currState == G::statePlaying) AudioDev::stopPlay();
    Notice::show(Str::str_DLG_TITLE_NOT_IMPORTED, Notice::newText(Osp::Base::String(name.c_str()), id), back);
    return true;
}
