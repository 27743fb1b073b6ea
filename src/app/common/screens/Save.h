#pragma once
// Keeps the transformed recording: copies the processed file to the next free numbered file
// (rec_00000.wav, rec_00001.wav, ...) in the application folder and shows where it went: the
// heading "Sound saved as:" over the file's real path, the home folder written "~", broken
// after a "/" where a row would be wider than the message. When the processed file does not
// hold the selected effect yet, a processing job runs first and comes back here. An existing
// numbered file is never replaced: a name taken meanwhile makes the save take the next free one.
// A save that cannot be written shows the full-folder error and leaves the recording as it was,
// so that it can be saved again. A save marks the take as saved. Saving the same take with an
// effect already saved from it saves nothing new while that file is there: the heading "Already
// saved as:" shows the file it went to.

#include <cstdint>
#include <map>

#include "events/State.h"

class Save : public State {
public:
    Save();
    ~Save() override;
    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}

    // Registers the placeholder string for the saved file's name.
    static void static_ctor();
    static void static_dtor();

    // The virtual path of the file saved last (null before the first save) and the number of
    // files saved so far in this run; the host reports each new one.
    static Osp::Base::String* lastSavedPath();
    static std::int32_t savedCount();

    Osp::Base::String* fileName;  // owned: the last saved file's name, without folder
    static std::int32_t uriStrId; // the path shown, as above
    // How many taken names a save steps over before it gives up.
    static constexpr std::int32_t MAX_TRIES = 1000;

private:
    // Paints the message: the heading over the path of the saved file (virtual).
    static void showSaved(std::int32_t headingId, const Osp::Base::String& path);
    // The files saved from the current take, by effect (virtual paths); forgotten at the first
    // save of a new take (G::takeUnsaved).
    static std::map<std::int32_t, Osp::Base::String> savedFromTake;
    static Osp::Base::String* savedPath;
    static std::int32_t saves;
};
