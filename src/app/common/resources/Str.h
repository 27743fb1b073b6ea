#pragma once
// The interface texts in the five languages. Each static holds the resource id of one
// per-language string (English, German, Spanish, French, Italian, in that order); screens keep
// the ids and ask Res::getStr for the text of the current language when they paint.

#include <cstdint>

class Str {
public:
    Str();
    ~Str();

    // Registers the language names and every text with the resource registry, in the order of
    // the ids below (the registry's own ids and the saving screen's placeholder come first).
    static void static_ctor();
    // Releases str_LangNameIds; the strings belong to the registry.
    static void static_dtor();

    // The English text of the string whose id lives in *idField (for example &str_FX_ROBOT),
    // straight from the table, without the registry; null for a field that is no text id.
    static const char* englishText(const std::int32_t* idField);

    // Ids of the five language names, each a single-language string in its own language, in
    // language order (an array with its length in the array header). Owned.
    static std::int32_t* str_LangNameIds;

    static std::int32_t str_APP_NAME;
    static std::int32_t str_ROTATE_SCREEN;
    static std::int32_t str_DLG_TITLE_ERROR;
    static std::int32_t str_DLG_TITLE_HELP;
    static std::int32_t str_DLG_TITLE_INFO;
    static std::int32_t str_DLG_TITLE_LOW_MEM;
    static std::int32_t str_DLG_TITLE_NO_MEM_CARD;
    static std::int32_t str_ERROR_APPLICATION_WILL_QUIT_TXT;
    static std::int32_t str_ERROR_AUDIO_NO_ACCESS_TXT;
    static std::int32_t str_ERROR_DEV_NOT_SUPPORTED_TXT;
    static std::int32_t str_ERROR_FILE_IO_TXT;
    static std::int32_t str_ERROR_HEAP_TOO_LOW_TXT;
    static std::int32_t str_FX_BACKWARDS;
    static std::int32_t str_FX_DRUNK;
    static std::int32_t str_FX_FAST_TALKER;
    static std::int32_t str_FX_HIGH_PITCH;
    static std::int32_t str_FX_INTONATION_FLIP;
    static std::int32_t str_FX_LOW_PITCH;
    static std::int32_t str_FX_NO_EFFECT;
    static std::int32_t str_FX_RAPPER;
    static std::int32_t str_FX_ROBOT;
    static std::int32_t str_HELP_TXT;
    static std::int32_t str_LBL_CREATED_NUM;
    static std::int32_t str_LBL_LENGTH_NUM;
    static std::int32_t str_LBL_LOCATION_NUM;
    static std::int32_t str_LBL_PLAYING;
    static std::int32_t str_LBL_RECORDING;
    static std::int32_t str_LBL_SIZE_NUM;
    static std::int32_t str_LBL_SOUND_SAVED_AS;
    static std::int32_t str_LBL_SOUND_SAVED_MEM_CARD;
    static std::int32_t str_LBL_SOUND_SAVED_PHONE;
    static std::int32_t str_LOW_MEM_TXT;
    static std::int32_t str_MI_HELP;
    static std::int32_t str_MI_LANGUAGE;
    static std::int32_t str_MI_SAVE;
    static std::int32_t str_MI_SETTINGS;
    static std::int32_t str_MI_SETTINGS_SAVE_TO;
    static std::int32_t str_PLEASE_WAIT;
    static std::int32_t str_SETTINGS_MEMORY_CARD;
    static std::int32_t str_SETTINGS_PHONE;
    static std::int32_t str_SK_BACK;
    static std::int32_t str_SK_CANCEL;
    static std::int32_t str_SK_INFO;
    static std::int32_t str_SK_MENU;
    static std::int32_t str_SK_NO;
    static std::int32_t str_SK_OK;
    static std::int32_t str_SK_OPTIONS;
    static std::int32_t str_SK_PAUSE;
    static std::int32_t str_SK_PLAY;
    static std::int32_t str_SK_QUIT;
    static std::int32_t str_SK_RECORD;
    static std::int32_t str_SK_SELECT;
    static std::int32_t str_SK_STOP;
    static std::int32_t str_SK_YES;
    static std::int32_t str_START_RECORDING;
    static std::int32_t str_SILENT_DEVICE;
    // The desktop's own texts, registered after the others: the volume shown after a change, and
    // what an import did (headings and reasons).
    static std::int32_t str_LBL_VOLUME;
    static std::int32_t str_LBL_MUTED;
    static std::int32_t str_DLG_TITLE_NOT_IMPORTED;
    static std::int32_t str_DLG_TITLE_IMPORTED;
    static std::int32_t str_IMPORT_MISSING_TXT;
    static std::int32_t str_IMPORT_FOLDER_TXT;
    static std::int32_t str_IMPORT_UNREADABLE_TXT;
    static std::int32_t str_IMPORT_EMPTY_TXT;
    static std::int32_t str_IMPORT_NOT_AUDIO_TXT;
    static std::int32_t str_IMPORT_DAMAGED_TXT;
    static std::int32_t str_IMPORT_CUT_TXT;
    static std::int32_t str_DISCARD_RECORDING;
    static std::int32_t str_DLG_TITLE_DISK_FULL;
    static std::int32_t str_ERROR_FOLDER_NOT_CREATED_TXT;
    static std::int32_t str_ERROR_FOLDER_FULL_TXT;
    static std::int32_t str_FREE_SPACE_AND_RETRY_TXT;
    static std::int32_t str_REC_KEPT_UP_TO_FULL_TXT;
    static std::int32_t str_REC_NOT_WRITTEN_TXT;
    static std::int32_t str_NO_SOUND_DEVICE_TXT;
    // The live voice, registered after every text above.
    static std::int32_t str_MI_LIVE;
    static std::int32_t str_LIVE_NEEDS_PIPEWIRE;
    static std::int32_t str_LIVE_NOT_AVAILABLE;
    static std::int32_t str_LIVE_INPUT;
    static std::int32_t str_LIVE_HEAR_MYSELF;
    static std::int32_t str_LIVE_ON;
    static std::int32_t str_LIVE_OFF;
    static std::int32_t str_LIVE_HEADPHONES;
    static std::int32_t str_LIVE_USED_BY;     // "%d" stands for the number
    static std::int32_t str_LIVE_LATENCY;     // "%d" stands for the milliseconds
    static std::int32_t str_LIVE_USED_BY_ONE; // the same for one application ("%d" is 1)
    static std::int32_t str_LIVE_STARTING;
    static std::int32_t str_LIVE_NO_MICROPHONE;
    static std::int32_t str_LIVE_SERVER_GONE;
    static std::int32_t str_LIVE_FAILED;      // the heading over the session's reason
    static std::int32_t str_LIVE_STOPPED;     // the same once it had run
    static std::int32_t str_LIVE_REASON;      // the session's reason, as it gave it (set by the Live screen)
    static std::int32_t str_LIVE_SK_HEAR_OFF; // the middle soft key: hear myself is off
    static std::int32_t str_LIVE_SK_HEAR_ON;
    static std::int32_t str_LBL_ALREADY_SAVED_AS;
    static std::int32_t str_SK_NEXT;
    // The quality row of the options list (its two states) and the Natural voice of the pitch
    // effects, registered after every text above.
    static std::int32_t str_MI_QUALITY_CLASSIC;
    static std::int32_t str_MI_QUALITY_FULL;
    // The question about a take left by an earlier run, and the causes of a file's failure.
    static std::int32_t str_KEEP_LAST_TAKE;
    static std::int32_t str_ERROR_REC_FILE_TXT;
    static std::int32_t str_CAUSE_NOT_WRITABLE;
    static std::int32_t str_CAUSE_DISK_FULL;
    static std::int32_t str_CAUSE_FOLDER_IN_THE_WAY;
    static std::int32_t str_CAUSE_NOT_A_FILE;
    static std::int32_t str_CAUSE_OTHER;
    static std::int32_t str_ERROR_FILE_WRITE_TXT;
    static std::int32_t str_CAUSE_NOT_A_FOLDER;
    // The saved recordings and the mute of the live voice, registered after every text above.
    static std::int32_t str_MI_MY_RECORDINGS;
    static std::int32_t str_REC_OPEN_FOLDER;
    static std::int32_t str_REC_COPY_PATH;
    static std::int32_t str_REC_NONE;
    static std::int32_t str_REC_DAMAGED;
    static std::int32_t str_REC_DAMAGED_TXT;
    static std::int32_t str_SK_DELETE;
    static std::int32_t str_REC_DELETE_ASK;
    static std::int32_t str_REC_NOT_DELETED_TXT;
    static std::int32_t str_REC_PATH_COPIED;
    static std::int32_t str_REC_NOT_COPIED;
    static std::int32_t str_REC_NOT_OPENED;
    static std::int32_t str_LIVE_MUTED;
    static std::int32_t str_SK_RECORDINGS;
    static std::int32_t str_REC_INTO_MIC;
    // The tuning of the pitch effects (the Live and play screens), registered after every text
    // above.
    static std::int32_t str_VOICE_PITCH;     // the row of the amount: "Pitch: x 1.8"
    static std::int32_t str_VOICE_SEMITONES; // "%d" stands for the signed amount ("+3")
    static std::int32_t str_VOICE_SEMITONE;  // the same for one semitone ("%d" is +1 or -1)
    static std::int32_t str_VOICE_NATURAL;   // the switch: formants kept
};
