#pragma once
// What the screens share: the screen states, the file names, the effect selection, the
// application's own event types, the three subscription lists, the two fonts and the image
// painters of the user interface, and the persisted choice of language. Everything is static;
// static_ctor (run last but one at start-up, before Menu) makes it all, static_dtor releases it.

#include <cstdint>

#include "Osp/Base/String.h"
#include "voice/FxTable.h"
#include "voice/FxVoice.h"

class AppImage;
class Bounds;
class Fx;
class PaImage;
class PaStretcher;
class State;
class WavProc;

class G {
public:
    static void static_ctor();
    static void static_dtor();

    // The back buffer (not owned) and a rectangle of its size (owned).
    static AppImage* scr;
    static Bounds* scrB;

    // The states made once (owned), and the latest processing job (owned, null at first).
    static State* stateSplash;
    static State* stateFirstLang;
    static State* stateOptions;
    static State* stateRecord;
    static State* stateRecording;
    static State* statePlay;
    static State* statePlaying;
    static State* stateSave;
    static State* stateAskDiscard;
    static State* stateKeepTake;
    static State* stateLive;
    static State* stateMyRecordings;
    static State* stateProcess;
    // Makes job the processing job: the previous one (never the current state) is destroyed.
    static void replaceProcess(State* job);

    // "/Home/Parlomat/", "PlmLastRec.wav", "PlmLastProc.wav" (owned), set by setDirTones().
    static Osp::Base::String* uriWavFolder;
    static Osp::Base::String* uriPartWavRecorded;
    static Osp::Base::String* uriPartWavProcessed;
    // The folder in use (owned copy), null until the storage has been found usable.
    static Osp::Base::String* plmFolderUri;

    static void setDirTones();
    static Osp::Base::String* getPlmFolderUri();
    static void setPlmFolderUri(Osp::Base::String* uri);
    // New strings owned by the caller: the folder in use followed by the recording's or the
    // processed file's name (the folder alone when none is set).
    static Osp::Base::String* newRecordedPath();
    static Osp::Base::String* newProcessedPath();
    // The recording (the folder in use + "PlmLastRec.wav") at 8 kHz, owned by the caller, or
    // null when it is missing or cannot be read.
    static std::int32_t* loadLastRec8Khz();
    // The recording for an effect run at the quality in use: at 8 kHz (classic), or at the
    // file's own rate (full); rate receives the buffer's rate. Null as for loadLastRec8Khz.
    static std::int32_t* loadLastRec(std::int32_t& rate);

    // The quality of recordings, effects and files: classic (a 16000 Hz recording, effects and
    // files at 8000 Hz) or full (FULL_RATE throughout; an import keeps its own rate). Kept under
    // "quality" (0 classic, 1 full); a value missing or other than those leaves classic.
    // setFullQuality() also sets AudioDev's recording rate; forceQuality() is the command
    // line's choice for this run, which loadQuality() then keeps instead of the stored one.
    static constexpr std::int32_t FULL_RATE = 48000;
    static bool fullQuality;
    static std::int32_t forcedQuality; // -1 (none), 0 classic, 1 full
    static void setFullQuality(bool full);
    static void forceQuality(bool full);
    static void loadQuality();
    static void saveQuality();
    // fullQuality once loadQuality() has run; before, the quality it will load.
    static bool startsFull();
    static bool qualityLoaded;

    // The selected effect (index into fxs) and the effect whose result the processed file
    // holds (-1: none).
    static std::int32_t currFx;
    static std::int32_t lastPlayedFx;
    static std::int32_t getCurrFx();
    static void setCurrFx(std::int32_t index);
    static std::int32_t getLastPlayedFx();
    static void setLastPlayedFx(std::int32_t index);

    // The effect list (an array of FX_COUNT entries, entries owned) and the post-processing of a
    // fresh recording (owned).
    static Fx** fxs;
    static WavProc* fxMicPostProc;

    // The application's event types ("EndOfMedia", "TimeOut"; owned keys).
    static Osp::Base::String* EV_T_END_OF_MEDIA;
    static Osp::Base::String* EV_T_TIME_OUT;
    // The subscription lists (owned arrays): the seven standard types; those and TimeOut; those
    // and EndOfMedia.
    static Osp::Base::String** eventTypesAllStd;
    static Osp::Base::String** eventTypesRecording;
    static Osp::Base::String** eventTypesPlaying;
    // The standard ones and PointerDrag: the play screen's picture follows the pointer.
    static Osp::Base::String** eventTypesPlay;

    // Font ids: "/Res/bmf15.bmf" and "/Res/bmf13.bmf".
    static std::int32_t fntMedium;
    static std::int32_t fntSmall;

    // The painters of the user interface (owned).
    static PaImage* piBg;
    static PaImage* piMicLedFlash;
    static PaImage* piMicOverlay;
    static PaImage* piWheelsOverlay;
    static PaImage* piButtonsPlay;
    static PaImage* piButtonsRec;
    static PaImage* piButtonsStop;
    static PaImage* piArrowLeftWhite;
    static PaImage* piArrowRightWhite;
    static PaImage* piArrowRightBlack;
    static PaImage* piWheels15;
    static PaImage* piWheels30;
    static PaImage* piWheels45;
    static PaImage* piWheels60;
    static PaImage* piWheels75;
    static PaStretcher* psFocusBar;
    static PaStretcher* psSkBg;
    static PaStretcher* psWndBg;

    // The saved language index (0..4), or -1 when none is saved or the saved value is not a
    // language (a damaged or hand-edited settings file).
    static std::int32_t getSavedLang();
    // Stores the current language index under "lang"; failures are ignored (the language is
    // asked again at the next start).
    static void saveCurrentLang();
    // The playback volume and the mute kept in the registry (keys "volume", 0..90 in steps of
    // 10, and "muted", 0 or 1): loadVolume() sets AudioDev's level and mute from them (a value
    // missing or out of range leaves AudioDev as it is), saveVolume() writes both.
    static void loadVolume();
    static void saveVolume();
    // The level of Hear myself on the Live screen, 0..100 in steps of 10 (key "monitor_level";
    // 100 when none or no such value is kept).
    static std::int32_t loadMonitorLevel();
    static void saveMonitorLevel(std::int32_t level);
    // The user's tuning of the pitch effects, kept in the settings. The amount of High pitch and
    // Low pitch in semitones (keys "high_pitch_semitones" and "low_pitch_semitones"; 0, the
    // designed factor, when none is kept or the value is not one the effect takes), used by the
    // live voice; and the Natural voice (key "natural_voice", 0 or 1; off when none or another
    // value), used by the play screen's and the live voice's High pitch and Low pitch.
    // loadVoice() reads them (at start-up, after the storage); the setters keep a change at
    // once (failures ignored, as for the other settings).
    static void loadVoice();
    // The amount of effect fx (0 for effects without one).
    static std::int32_t getSemitones(std::int32_t fx);
    // False (nothing changes) when fx does not take n (FxTable::takes).
    static bool setSemitones(std::int32_t fx, std::int32_t n);
    static bool getNaturalVoice();
    // Makes the effect objects of the effects with a Natural voice anew for the switch; the
    // processed file no longer holds the selected voice when it holds one of those effects.
    // Only while no processing job runs (the play and Live screens, the options).
    static void setNaturalVoice(bool on);
    // The tuning of effect fx on the play screen (the designed amount, the Natural switch) and
    // in the live voice (the kept amount too).
    static FxVoice offlineVoice(std::int32_t fx);
    static FxVoice liveVoice(std::int32_t fx);
    // A recording has been made or imported and none of its effects has been saved since:
    // discarding it would lose something. Set when a fresh take is ready, cleared by a save and
    // when the take goes.
    static bool takeUnsaved;
    // takeUnsaved, and the recording file is there.
    static bool takeAtRisk();

private:
    static bool naturalVoice;
    static std::int32_t semitones[FxTable::COUNT];
    static void putVoiceSetting(std::int32_t fx);
};
