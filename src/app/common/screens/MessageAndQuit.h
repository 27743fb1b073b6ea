#pragma once
// The error screen: the current picture dimmed, a message chosen by a named error code and an OK
// key. Errors that leave nothing usable (no storage, no application folder) end the application
// on OK; every other error only tells the user, and OK goes on to the screen named when it was
// raised (the options screen unless told otherwise), with the recording left where it was.
// Each error is also printed on standard error, in English, as "parlomat: " and its text.
// Made anew for each error; the screens made are destroyed at class finalisation.

#include <cstdint>
#include <string>

#include "events/State.h"

class Painter;

class MessageAndQuit : public State {
public:
    // The error codes. The folder in the texts is the application folder in use (its real path).
    enum Code : std::int32_t {
        LOW_HEAP = 1,           // memory too low to go on; ends (raised by no screen)
        LOW_MEMORY = 2,         // an effect could not get its working memory
        FILE_ERROR = 3,         // a file could not be read, written or removed
        NO_STORAGE = 4,         // no storage at all; ends (on a desktop the folder error says more)
        NO_MEMORY_CARD = 5,     // ends (raised by no screen)
        NO_AUDIO_DEVICE = 6,    // the microphone or the speaker cannot be used
        FOLDER_NOT_CREATED = 7, // the application folder cannot be made: ends
        FOLDER_FULL = 8,        // nothing more can be written to the folder
        RECORDING_CUT = 9,      // the folder filled during recording; the take kept up to there
        RECORDING_LOST = 10,    // the folder filled before any of the recording was written
        NO_SOUND_SYSTEM = 11,   // at start: no sound device at all; import, effects, saving work
        REC_FILE_FAILED = 12,   // the recording file cannot be made (showFile: its path and why)
        FILE_WRITE_FAILED = 13, // a file cannot be written (showFile: its path and why), not for a full disk
        REC_WRITE_FAILED = 14,  // the recording cannot be written (showFile: its path and why)
    };

    // after: where OK leads for an error that does not end the application (null: the options
    // screen).
    // filePath, errorNumber and reason: see showFile.
    MessageAndQuit(std::int32_t code, State* after, const std::string& filePath = std::string(), int errorNumber = 0,
                   const std::string& reason = std::string());
    ~MessageAndQuit() override;

    void onEvent(Event* ev) override;
    Osp::Base::String** getSubscriptions() override;
    void onEnter() override;
    void onExit() override {}
    // An error that ends the application lets it end; else, when the take is at risk, the
    // discard question is up (No goes where OK would).
    bool onQuitRequest() override;
    // A painter reference that is never set: always null.
    virtual Painter* getRoot();

    // Whether an error of this code ends the application.
    static bool ends(std::int32_t code);
    // Makes a new error screen for code current; OK leads to after (null: the options screen)
    // unless the code ends the application.
    static void show(std::int32_t code, State* after = nullptr);
    // The same for an error about one file: the message names nativePath (in place of the
    // folder) and the cause the errno stands for, translated for the common ones (read-only,
    // full, a folder or something else in the way), on standard error with the system's words.
    // nativePath empty: the folder as show() names it; the cause follows it (also for a code
    // whose text has none of its own, such as FOLDER_NOT_CREATED).
    static void showFile(std::int32_t code, const std::string& nativePath, int errorNumber, State* after = nullptr);
    // The same with the reason a writer gave (Osp::Io::IoReason's words, "the disk is full",
    // "it is a link, not a file"...) in place of an errno: the window shows the translated cause
    // it stands for, standard error the reason itself.
    static void showFileReason(std::int32_t code, const std::string& nativePath, const std::string& reason,
                               State* after = nullptr);
    // The text id of the cause an errno of a failed create or write stands for.
    static std::int32_t causeOf(int errorNumber);
    // The same for a writer's reason in words.
    static std::int32_t causeOfReason(const std::string& reason);
    // Whether a writer's reason is a full disk (the "Disk full" messages say so already).
    static bool isDiskFull(const std::string& reason);

    static void static_ctor() { fatalShown = false; }
    static void static_dtor();
    // An error that ends the application has been shown since class initialisation: the host
    // ends with a failure status.
    static bool fatalShown;

    std::int32_t code;
    std::int32_t title; // string ids, Res::Null when not needed
    std::int32_t text;
    State* after; // not owned

private:
    Painter* root;
    // The English text of the message, for standard error.
    std::string englishText;
    // The error screens made so far.
    static MessageAndQuit* made;
    MessageAndQuit* older;
};
