/*
 * Registers the application's texts in five languages and keeps the id of each one in a static
 * field. static_ctor hands over the language names first, then walks a table whose rows pair a
 * field's address with its translations, and writes the new id through that address. The registry
 * takes over the strings, so static_dtor has only the array of language name ids to free.
 * englishText reads the same table directly and needs no registration. A new text needs both a
 * field and a row; a field without a row keeps its null id.
 */
#include "Str.h"

#include "Res.h"
#include "fmk/GnoArray.h"

using Osp::Base::String;

// The ids of the language names, in an array that Res::addLanguageNames returns and this class has
// to free. It is null before static_ctor and again after static_dtor, so it can be indexed only
// between the two. The names are handed over in the order of LANG_NAMES, English first.
std::int32_t* Str::str_LangNameIds = nullptr;
// This field and those below hold registry ids, not texts. They start as Res::Null and get their
// real values in static_ctor, so a copy taken earlier, for instance into another static variable,
// would keep the null id. static_dtor does not set them back: the old numbers stay until the next
// static_ctor overwrites them.
std::int32_t Str::str_APP_NAME = Res::Null;
// All five versions begin with a space, which code that measures, trims or compares the text has
// to reckon with.
std::int32_t Str::str_ROTATE_SCREEN = Res::Null;
std::int32_t Str::str_DLG_TITLE_ERROR = Res::Null;
// Its five versions equal those of str_MI_HELP, yet each field has its own row and id, so one can
// be reworded without touching the other.
std::int32_t Str::str_DLG_TITLE_HELP = Res::Null;
// The Spanish is written out here and shortened in str_SK_INFO ("Informac."), so the two fields
// cannot share a row although the other four languages agree.
std::int32_t Str::str_DLG_TITLE_INFO = Res::Null;
// Speaks of memory, as str_ERROR_HEAP_TOO_LOW_TXT does. For disk space the matching title is
// str_DLG_TITLE_DISK_FULL.
std::int32_t Str::str_DLG_TITLE_LOW_MEM = Res::Null;
std::int32_t Str::str_DLG_TITLE_NO_MEM_CARD = Res::Null;
std::int32_t Str::str_ERROR_APPLICATION_WILL_QUIT_TXT = Res::Null;
std::int32_t Str::str_ERROR_AUDIO_NO_ACCESS_TXT = Res::Null;
std::int32_t Str::str_ERROR_DEV_NOT_SUPPORTED_TXT = Res::Null;
// Names neither the file nor the cause, and covers reading as well as writing. Where both are
// known, str_ERROR_FILE_WRITE_TXT says more: it ends in a colon and leaves room for them.
std::int32_t Str::str_ERROR_FILE_IO_TXT = Res::Null;
// About working memory: it asks the user to close other applications and restart. It is not the
// text for a full disk, which has str_LOW_MEM_TXT in spite of that field's name.
std::int32_t Str::str_ERROR_HEAP_TOO_LOW_TXT = Res::Null;
// The nine str_FX_ fields, from here to str_FX_ROBOT, stand in alphabetical order of their names,
// and so do their rows in TEXTS. Take no other order of the effects from it.
std::int32_t Str::str_FX_BACKWARDS = Res::Null;
std::int32_t Str::str_FX_DRUNK = Res::Null;
std::int32_t Str::str_FX_FAST_TALKER = Res::Null;
// The help quotes this name and str_FX_LOW_PITCH as the effects whose pitch can be set, in German
// as 'Hohe Stimme' and 'Tiefe Stimme'. A new name here has to be carried into the help of the same
// language, or the help will point to an effect the user cannot find.
std::int32_t Str::str_FX_HIGH_PITCH = Res::Null;
std::int32_t Str::str_FX_INTONATION_FLIP = Res::Null;
std::int32_t Str::str_FX_LOW_PITCH = Res::Null;
std::int32_t Str::str_FX_NO_EFFECT = Res::Null;
std::int32_t Str::str_FX_RAPPER = Res::Null;
std::int32_t Str::str_FX_ROBOT = Res::Null;
// One string that holds seven pages in each language, divided by six form feeds. The %s occurs
// once, at the end of the second page and after a line break, so the folder starts on a line of
// its own; a second %s would need a second argument. The minus and plus keys in the pitch
// paragraph are tied together with no-break spaces (U+00A0), so that wrapping at ordinary spaces
// cannot part them. A translation must keep all three.
std::int32_t Str::str_HELP_TXT = Res::Null;
// Only a caption with its colon. In spite of the field's name there is no placeholder in it, so
// the value has to be joined on or drawn beside it. The same holds for str_LBL_LENGTH_NUM,
// str_LBL_LOCATION_NUM and str_LBL_SIZE_NUM.
std::int32_t Str::str_LBL_CREATED_NUM = Res::Null;
std::int32_t Str::str_LBL_LENGTH_NUM = Res::Null;
std::int32_t Str::str_LBL_LOCATION_NUM = Res::Null;
// A state, not a command. The German "Abspielen" is also the text of str_SK_PLAY, but the other
// four languages differ ("Playing" against "Play"), so a mix-up of the two fields would not show
// when tested in German.
std::int32_t Str::str_LBL_PLAYING = Res::Null;
std::int32_t Str::str_LBL_RECORDING = Res::Null;
std::int32_t Str::str_LBL_SIZE_NUM = Res::Null;
// Ends in a colon in all five languages and leaves the name to be added after it.
// str_LBL_ALREADY_SAVED_AS has the same form, so code can choose between the two and add the name
// in the same way.
std::int32_t Str::str_LBL_SOUND_SAVED_AS = Res::Null;
// A whole sentence with nothing to fill in, unlike str_LBL_SOUND_SAVED_AS. German, Spanish and
// French use abbreviations ("gespeich.", "mem.", "mém.") that keep the line short; writing them
// out makes it longer than the English.
std::int32_t Str::str_LBL_SOUND_SAVED_MEM_CARD = Res::Null;
std::int32_t Str::str_LBL_SOUND_SAVED_PHONE = Res::Null;
// Despite its name this text is about free disk space and asks the user to delete files. Using it
// for a lack of working memory would send the user to the wrong remedy; that case has
// str_ERROR_HEAP_TOO_LOW_TXT.
std::int32_t Str::str_LOW_MEM_TXT = Res::Null;
std::int32_t Str::str_MI_HELP = Res::Null;
// This word is translated, while the names behind str_LangNameIds stay the same whatever language
// is set, so a user who cannot read the current language still recognises their own.
std::int32_t Str::str_MI_LANGUAGE = Res::Null;
// The second page of the help quotes this label. French has "Sauvegarder" here and "Enregistrer"
// for str_SK_RECORD, because "enregistrer" can mean both to save and to record; the two labels
// have to stay different words.
std::int32_t Str::str_MI_SAVE = Res::Null;
std::int32_t Str::str_MI_SETTINGS = Res::Null;
std::int32_t Str::str_MI_SETTINGS_SAVE_TO = Res::Null;
// Only the Italian version ends in dots, so code that adds dots of its own would double them
// there.
std::int32_t Str::str_PLEASE_WAIT = Res::Null;
std::int32_t Str::str_SETTINGS_MEMORY_CARD = Res::Null;
std::int32_t Str::str_SETTINGS_PHONE = Res::Null;
std::int32_t Str::str_SK_BACK = Res::Null;
std::int32_t Str::str_SK_CANCEL = Res::Null;
std::int32_t Str::str_SK_INFO = Res::Null;
std::int32_t Str::str_SK_MENU = Res::Null;
std::int32_t Str::str_SK_NO = Res::Null;
// The same in all five languages and still written out five times, because static_ctor reads an
// entry for each language from every row and has no fallback to the first.
std::int32_t Str::str_SK_OK = Res::Null;
// Three pages of the help send the reader to this menu by name: for saving, for the live voice and
// for the saved recordings. A new label has to be carried into all three.
std::int32_t Str::str_SK_OPTIONS = Res::Null;
std::int32_t Str::str_SK_PAUSE = Res::Null;
// Quoted by the help on its first page and again where it tells of the saved recordings, in each
// language with the exact word given in this row.
std::int32_t Str::str_SK_PLAY = Res::Null;
std::int32_t Str::str_SK_QUIT = Res::Null;
// Two other texts quote this label: the first page of the help and str_START_RECORDING ("Press
// Record", in German 'Aufnahme'). Reword it in one language and both need the same change in that
// language.
std::int32_t Str::str_SK_RECORD = Res::Null;
std::int32_t Str::str_SK_SELECT = Res::Null;
// The help's first page quotes it as the way to end a recording, so the two have to change
// together.
std::int32_t Str::str_SK_STOP = Res::Null;
std::int32_t Str::str_SK_YES = Res::Null;
std::int32_t Str::str_START_RECORDING = Res::Null;
// Worded so that yes means sound in all five languages. No is the answer that keeps the device
// quiet; a rewording must not turn the question round without the code that reads the answer.
std::int32_t Str::str_SILENT_DEVICE = Res::Null;
std::int32_t Str::str_LBL_VOLUME = Res::Null;
std::int32_t Str::str_LBL_MUTED = Res::Null;
// Says only that nothing was brought in. The reasons are separate sentences: missing, a folder,
// unreadable, empty, not audio, damaged. str_IMPORT_CUT_TXT is not one of them, since part of the
// file was kept in that case.
std::int32_t Str::str_DLG_TITLE_NOT_IMPORTED = Res::Null;
std::int32_t Str::str_DLG_TITLE_IMPORTED = Res::Null;
std::int32_t Str::str_IMPORT_MISSING_TXT = Res::Null;
std::int32_t Str::str_IMPORT_FOLDER_TXT = Res::Null;
// For a file that is there but cannot be read. One that does not exist has str_IMPORT_MISSING_TXT,
// so the two cases must be told apart before a text is chosen.
std::int32_t Str::str_IMPORT_UNREADABLE_TXT = Res::Null;
std::int32_t Str::str_IMPORT_EMPTY_TXT = Res::Null;
// Says that the file is of a kind the application cannot read. Audio that is broken or without
// sound has str_IMPORT_DAMAGED_TXT and a file without content str_IMPORT_EMPTY_TXT, so the choice
// needs the cause and not just the fact that decoding failed.
std::int32_t Str::str_IMPORT_NOT_AUDIO_TXT = Res::Null;
std::int32_t Str::str_IMPORT_DAMAGED_TXT = Res::Null;
// The limit is part of the text: the number 20 occurs twice in each language, ten times in all,
// with no placeholder. If the length kept on import changes, all ten have to be edited by hand, or
// the message will state the old limit.
std::int32_t Str::str_IMPORT_CUT_TXT = Res::Null;
// A yes to this question throws the recording away, whereas a yes to str_KEEP_LAST_TAKE keeps it.
// The two questions run in opposite directions, so their answers cannot be handled by the same
// rule.
std::int32_t Str::str_DISCARD_RECORDING = Res::Null;
std::int32_t Str::str_DLG_TITLE_DISK_FULL = Res::Null;
// The folder is meant to follow the text. Only the German version ends in a colon: its verb comes
// last, so the folder cannot simply follow the noun as it does in "Cannot create the folder". Code
// that joins the two must not add a colon of its own, or German would have two.
std::int32_t Str::str_ERROR_FOLDER_NOT_CREATED_TXT = Res::Null;
// Built like str_ERROR_FOLDER_NOT_CREATED_TXT, with the colon in German only, so the folder can be
// added to either in the same way. Here the folder exists, and the trouble is that it takes
// nothing more.
std::int32_t Str::str_ERROR_FOLDER_FULL_TXT = Res::Null;
// Names no place and no cause, so it makes sense only after a text that has told of them. It is a
// whole sentence and needs nothing added.
std::int32_t Str::str_FREE_SPACE_AND_RETRY_TXT = Res::Null;
// Promises that part of the recording survives, up to the last piece that could be written. It is
// true only when something did reach the disk; str_REC_NOT_WRITTEN_TXT is the text that promises
// nothing.
std::int32_t Str::str_REC_KEPT_UP_TO_FULL_TXT = Res::Null;
std::int32_t Str::str_REC_NOT_WRITTEN_TXT = Res::Null;
// Promises that importing, the effects and saving work without a sound device. A change that makes
// one of these depend on an open device would make the text untrue in five languages.
std::int32_t Str::str_NO_SOUND_DEVICE_TXT = Res::Null;
// The help uses this label on three pages: how to get there, what the screen does, and the
// commands that work while it runs. They have to follow when it is reworded.
std::int32_t Str::str_MI_LIVE = Res::Null;
// For a PipeWire server that is not running. It promises no waiting, unlike str_LIVE_SERVER_GONE,
// which is for a server that was there and went away.
std::int32_t Str::str_LIVE_NEEDS_PIPEWIRE = Res::Null;
std::int32_t Str::str_LIVE_NOT_AVAILABLE = Res::Null;
std::int32_t Str::str_LIVE_INPUT = Res::Null;
// The help quotes this label where it explains the middle soft key. str_LIVE_SK_HEAR_ON and
// str_LIVE_SK_HEAR_OFF are shorter texts for the same setting and already contain its state.
std::int32_t Str::str_LIVE_HEAR_MYSELF = Res::Null;
// Spanish, French and Italian say "yes" here, and "no" in str_LIVE_OFF. The two therefore read
// well only beside the name of a setting; standing alone, "Sí" would not tell the user what is on.
std::int32_t Str::str_LIVE_ON = Res::Null;
std::int32_t Str::str_LIVE_OFF = Res::Null;
// Goes with hearing oneself: sound from loudspeakers gets back into the microphone and is picked
// up again, which headphones prevent.
std::int32_t Str::str_LIVE_HEADPHONES = Res::Null;
// %d takes the number of applications: with 3 the English ends in "used by 3 applications". The
// noun is plural in all five languages, so a count of 1 needs str_LIVE_USED_BY_ONE.
std::int32_t Str::str_LIVE_USED_BY = Res::Null;
// The unit is part of the text and %d takes a whole number, so a time has to be in milliseconds
// and rounded beforehand: 21 gives "Added latency: 21 ms".
std::int32_t Str::str_LIVE_LATENCY = Res::Null;
// The form for a count of 1. It still contains %d, so both forms take the same single argument and
// the code has only to choose the id: 1 gives "used by 1 application". A count of 0 belongs to the
// plural in English.
std::int32_t Str::str_LIVE_USED_BY_ONE = Res::Null;
std::int32_t Str::str_LIVE_STARTING = Res::Null;
std::int32_t Str::str_LIVE_NO_MICROPHONE = Res::Null;
// Besides the news it makes a promise, that the program is waiting for the server to come back. It
// fits only while something does wait; for an end without a retry there is str_LIVE_STOPPED.
std::int32_t Str::str_LIVE_SERVER_GONE = Res::Null;
// Ends in a colon so that a reason can follow. It is for a live voice that did not get going; one
// that ran and then ended has str_LIVE_STOPPED, which has the same form.
std::int32_t Str::str_LIVE_FAILED = Res::Null;
std::int32_t Str::str_LIVE_STOPPED = Res::Null;
// Has no row in TEXTS. static_ctor registers it by itself from a single text, not from one per
// language, and englishText finds nothing for it.
std::int32_t Str::str_LIVE_REASON = Res::Null;
// The setting and its state in one text, so this field and str_LIVE_SK_HEAR_ON have to be
// exchanged as a whole when the state changes. str_LIVE_ON and str_LIVE_OFF must not be added to
// them.
std::int32_t Str::str_LIVE_SK_HEAR_OFF = Res::Null;
std::int32_t Str::str_LIVE_SK_HEAR_ON = Res::Null;
// Its row in TEXTS comes directly after that of str_LIVE_LATENCY, while several other fields stand
// between the two here. The order of the fields is thus not the order of registration, and no id
// may be worked out from a neighbour's.
std::int32_t Str::str_LBL_ALREADY_SAVED_AS = Res::Null;
std::int32_t Str::str_SK_NEXT = Res::Null;
// Contains the name of the setting as well as its value, as does str_MI_QUALITY_FULL. Whoever
// changes the word for quality in one has to change it in the other, or the entry will seem to
// become a different setting when the value changes.
std::int32_t Str::str_MI_QUALITY_CLASSIC = Res::Null;
std::int32_t Str::str_MI_QUALITY_FULL = Res::Null;
// A yes keeps the recording and a no gives it up, the reverse of str_DISCARD_RECORDING. Swapping
// one question for the other without changing how the answer is read would lose the user's
// recording.
std::int32_t Str::str_KEEP_LAST_TAKE = Res::Null;
// Ends in a colon in all five languages, for details to follow. It is about making the file; a
// failure to write one has str_ERROR_FILE_WRITE_TXT.
std::int32_t Str::str_ERROR_REC_FILE_TXT = Res::Null;
// The str_CAUSE_ texts are whole sentences with a full stop of their own. They can therefore
// follow a text that ends in a colon, or stand on a separate line, without more punctuation.
std::int32_t Str::str_CAUSE_NOT_WRITABLE = Res::Null;
// Also covers a disk that has free bytes but no room for another file entry. It can thus be the
// right cause even where a look at the free space finds some.
std::int32_t Str::str_CAUSE_DISK_FULL = Res::Null;
// For a folder that has the name the file should get. Another thing that is not a file, such as a
// pipe, has str_CAUSE_NOT_A_FILE; the opposite case, where a folder is wanted, has
// str_CAUSE_NOT_A_FOLDER.
std::int32_t Str::str_CAUSE_FOLDER_IN_THE_WAY = Res::Null;
std::int32_t Str::str_CAUSE_NOT_A_FILE = Res::Null;
// The text for a failure that none of the more exact causes describes. It gives the user nothing
// to act on, so a cause that can be recognised is better served by one of the others.
std::int32_t Str::str_CAUSE_OTHER = Res::Null;
// Unlike str_ERROR_FILE_IO_TXT it speaks of writing only, and its colon leaves room for the file
// and the cause.
std::int32_t Str::str_ERROR_FILE_WRITE_TXT = Res::Null;
std::int32_t Str::str_CAUSE_NOT_A_FOLDER = Res::Null;
// The help quotes this label as the way to the list of saved files. str_SK_RECORDINGS is the short
// form, with a different word in every language but German, where only the "Meine" is left out.
std::int32_t Str::str_MI_MY_RECORDINGS = Res::Null;
std::int32_t Str::str_REC_OPEN_FOLDER = Res::Null;
// The Spanish "Copiar ruta" and the Italian "Copia percorso" leave the folder out, so in these
// languages the label does not say whose path is meant; str_REC_PATH_COPIED does.
std::int32_t Str::str_REC_COPY_PATH = Res::Null;
std::int32_t Str::str_REC_NONE = Res::Null;
// One word in each language, short enough to stand beside a file's name. str_REC_DAMAGED_TXT is
// the full sentence, which also says that the file cannot be played.
std::int32_t Str::str_REC_DAMAGED = Res::Null;
std::int32_t Str::str_REC_DAMAGED_TXT = Res::Null;
std::int32_t Str::str_SK_DELETE = Res::Null;
// Tells the user that the deletion is final. If deleted files were ever moved to a wastebasket
// instead, the words "for good" and their translations would no longer be true.
std::int32_t Str::str_REC_DELETE_ASK = Res::Null;
std::int32_t Str::str_REC_NOT_DELETED_TXT = Res::Null;
// Ends in a colon so that the path itself can be shown, which lets the user check what was copied.
std::int32_t Str::str_REC_PATH_COPIED = Res::Null;
// Ends by introducing the path, and so does str_REC_NOT_OPENED. When the clipboard or the file
// manager fails, the user can still read where the folder is, provided that the code adds the path
// to the text.
std::int32_t Str::str_REC_NOT_COPIED = Res::Null;
std::int32_t Str::str_REC_NOT_OPENED = Res::Null;
// The same five words as str_LBL_MUTED under an id of its own. A translation improved in one row
// does not reach the other.
std::int32_t Str::str_LIVE_MUTED = Res::Null;
// The German "Aufnahmen" differs from str_SK_RECORD's "Aufnahme" by one letter, though one means
// the saved files and the other starts a recording. The help quotes this label on its page about
// the live screen.
std::int32_t Str::str_SK_RECORDINGS = Res::Null;
std::int32_t Str::str_REC_INTO_MIC = Res::Null;
// The name of the setting without its value; str_VOICE_SEMITONES and str_VOICE_SEMITONE supply the
// amount. The help quotes it together with the keys that change it.
std::int32_t Str::str_VOICE_PITCH = Res::Null;
// %d takes the number of semitones, and 3 gives "3 semitones". A plain %d writes a minus sign but
// no plus sign, so -3 gives "-3 semitones" and a raised pitch shows no sign.
std::int32_t Str::str_VOICE_SEMITONES = Res::Null;
// The singular form, with %d kept so that both forms take one number: 1 gives "1 semitone" and -1
// gives "-1 semitone". Choosing between the forms is left to the code that fills them.
std::int32_t Str::str_VOICE_SEMITONE = Res::Null;
// The help quotes this label with the key N that switches it. The text carries no state, so on or
// off has to be shown in another way.
std::int32_t Str::str_VOICE_NATURAL = Res::Null;

namespace {

// The language names, each in its own language.
const char* const LANG_NAMES[Res::LANG_COUNT] = {"English", "Deutsch", "Español", "Français", "Italiano"};

// Ties a field to its translations. A row must give a text for each language, in the order of
// LANG_NAMES: a shorter one still compiles, but its missing entries become null pointers that
// static_ctor passes on to String.
struct Text {
    // The address of the field, not its value. static_ctor can therefore write the new id through
    // it, and englishText can recognise a field whatever id it holds.
    std::int32_t* id;
    const char* lang[Res::LANG_COUNT]; // UTF-8; \n is a line break
};

// In registration order.
const Text TEXTS[] = {
    {&Str::str_APP_NAME, {"Parlomat", "Parlomat", "Parlomat", "Parlomat", "Parlomat"}},
    {&Str::str_ROTATE_SCREEN,
     {" This application cannot run in landscape mode. Please switch back to portrait "
      "mode.",
      " Die Applikation kann nichtim Landschaftsmodus laufen. Bitte wechsel zum "
      "Portraitmodus.",
      " Esta aplicatión no puede ejecutarse  en modo paisaje. Cambia a modo retrato, "
      "por favor.",
      " Cette application ne fonctionne pas  en mode paysage. Merci de retourner au "
      "mode portrait.",
      " Questa applicazione non può funzionare  in modalità landscape. Riporta il "
      "telefono in modalità portrait."}},
    {&Str::str_DLG_TITLE_ERROR, {"Error", "Fehler", "Error", "Erreur", "Errore"}},
    {&Str::str_DLG_TITLE_HELP, {"Help", "Hilfe", "Ayuda", "Aide", "Guida"}},
    {&Str::str_DLG_TITLE_INFO, {"Info", "Info", "Información", "Infos", "Info"}},
    {&Str::str_DLG_TITLE_LOW_MEM,
     {"Memory low", "Wenig Speicher", "Poca memoria", "Mémoire faible", "Memoria insufficiente"}},
    {&Str::str_DLG_TITLE_NO_MEM_CARD,
     {"No memory card ", "Keine Speicherkarte", "No hay tarj. memor.", "Aucune carte mém.", "Nessuna mem. card"}},
    {&Str::str_ERROR_APPLICATION_WILL_QUIT_TXT,
     {"The application will end.", "Die Anwendung wird beendet.", "Se cerrará la aplicación.",
      "L'application va se fermer.", "L'applicazione verrà terminata."}},
    {&Str::str_ERROR_AUDIO_NO_ACCESS_TXT,
     {"Cannot use the sound device.", "Das Audiogerät kann nicht verwendet werden.",
      "No se puede usar el dispositivo de sonido.", "Impossible d'utiliser le périphérique audio.",
      "Impossibile usare il dispositivo audio."}},
    {&Str::str_ERROR_DEV_NOT_SUPPORTED_TXT,
     {"This device is not supported.", "Dieses Gerät wird nicht unterstützt.", "No se admite este dispositivo.",
      "Cet appareil n'est pas pris en charge.", "Il dispositivo non è supportato."}},
    {&Str::str_ERROR_FILE_IO_TXT,
     {"An unexpected file read or write error has occurred.",
      "Ein unerwarteter Lese- oder Schreibfehler ist aufgetreten.",
      "Error inesperado de lectura o escritura de archivo.",
      "Une erreur inattendue d'écriture ou de lecture d'un fichier s'est produite.",
      "Errore imprevisto durante la lettura o la scrittura del file."}},
    {&Str::str_ERROR_HEAP_TOO_LOW_TXT,
     {"Memory is too low. Try closing any other running applications and restart.",
      "Zu wenig Speicher. Schließen Sie andere Anwendungen und starten Sie dann neu.",
      "Queda poca memoria. Intenta cerrar cualquier otra aplicación en ejecución y "
      "reinicia.",
      "La mémoire est trop faible. Essayez de fermer toutes les autres applications en "
      "cours et de redémarrer.",
      "Memoria insufficiente. Prova a chiudere tutte le altre applicazioni aperte e a "
      "riavviare."}},
    {&Str::str_FX_BACKWARDS, {"Backwards", "Rückwärts", "Hacia atrás", "En arrière", "All'indietro"}},
    {&Str::str_FX_DRUNK, {"Drunk", "Betrunken", "Borracho", "Ivre", "Ubriaco"}},
    {&Str::str_FX_FAST_TALKER, {"Fast talker", "Schnellsprecher", "Hablar rápido", "Débit rapide", "Molto veloce"}},
    {&Str::str_FX_HIGH_PITCH, {"High pitch", "Hohe Stimme", "Tono agudo", "Voix aiguë", "Tono alto"}},
    {&Str::str_FX_INTONATION_FLIP,
     {"Intonation flip", "Intonation umkehren", "Cambio de entonación", "Intonation inverse", "Intonazione invertita"}},
    {&Str::str_FX_LOW_PITCH, {"Low pitch", "Tiefe Stimme", "Tono grave", "Voix grave", "Tono basso"}},
    {&Str::str_FX_NO_EFFECT, {"No effect", "Kein Effekt", "Sin efecto", "Aucun effet", "Nessun effetto"}},
    {&Str::str_FX_RAPPER, {"Rapper", "Rapper", "Rapero", "Rappeur", "Rapper"}},
    {&Str::str_FX_ROBOT, {"Robot", "Roboter", "Robot", "Robot", "Robot"}},
    // The help's pages, between form feeds; the data folder (as the saved message writes it) in
    // place of %s. They name the screens' labels as each language shows them.
    {&Str::str_HELP_TXT,
     {"Select Record to record your voice; Stop or Escape ends it. Choose an effect by dragging the "
      "picture sideways, clicking the arrows at the top, turning the mouse wheel or pressing Left or "
      "Right, then Play.\fSave, in the Options menu, keeps the effect shown as the next numbered "
      "file in the folder\n%s"
      "\fKeys\n\nEnter: the middle soft key\nF1, F2 (Escape): the left and right soft keys\nUp, "
      "Down: move in menus\nLeft, Right: change the effect\n+, -: volume; M: mute\nF11: fullscreen"
      "\fTo import a recording, drop an audio file (WAV, FLAC, Ogg, MP3) on the window or start "
      "parlomat FILE.\n\nLive, in the Options menu, speaks with the effect at once, as the "
      "microphone \"Parlomat microphone\" that other applications can choose."
      "\fMy recordings, in the Options menu, lists the saved files, newest first. Play plays one; Delete deletes it "
      "after a question.\n\nOpen folder shows the folder in the file manager; Copy folder path puts its path on the "
      "clipboard."
      "\fOn the Live screen, Takes plays a saved file into the microphone, over your voice.\n\nThe middle soft key "
      "turns Hear myself on and off; Up and Down set its level."
      "\n\nWith High pitch or Low pitch, -\u00A0and\u00A0+ (Page Down, Page Up) set the Pitch; N turns Natural voice "
      "on and off, "
      "here and on the play screen."
      "\fCommands for the desktop's keyboard shortcuts, while Live runs:\n\nparlomat --effect "
      "NAME\n--next-effect\n--previous-effect\n--mute, --unmute\n--toggle-mute\n--play-into-mic FILE\n--stop-playing",
      "Wählen Sie 'Aufnahme', um Ihre Stimme aufzunehmen; 'Stopp' oder Escape beendet sie. Wählen "
      "Sie den Effekt, indem Sie das Bild zur Seite ziehen, oben auf die Pfeile klicken, das Mausrad "
      "drehen oder links/rechts drücken, dann 'Abspielen'.\f'Speichern' im Menü 'Optionen' legt "
      "den gezeigten Effekt als nächste nummerierte Datei ab, im Ordner\n%s"
      "\fTasten\n\nEnter: die mittlere Softtaste\nF1, F2 (Escape): die linke und die rechte "
      "Softtaste\nAuf, Ab: in Menüs bewegen\nLinks, Rechts: den Effekt wechseln\n+, -: Lautstärke; "
      "M: stumm\nF11: Vollbild"
      "\fUm eine Aufnahme zu importieren, ziehen Sie eine Audiodatei (WAV, FLAC, Ogg, MP3) auf das "
      "Fenster oder starten Sie parlomat DATEI.\n\n'Live' im Menü 'Optionen' spricht sofort mit dem "
      "Effekt, als Mikrofon \"Parlomat microphone\", das andere Anwendungen wählen können."
      "\f'Meine Aufnahmen' im Menü 'Optionen' listet die gespeicherten Dateien, die neueste zuerst. 'Abspielen' spielt "
      "eine ab; 'Löschen' löscht sie nach einer Rückfrage.\n\n'Ordner öffnen' zeigt den Ordner im Dateimanager; "
      "'Ordnerpfad kopieren' legt seinen Pfad in die Zwischenablage."
      "\fIm Bildschirm 'Live' spielt 'Aufnahmen' eine gespeicherte Datei ins Mikrofon, über Ihre Stimme.\n\nDie "
      "mittlere Softtaste schaltet 'Mithören' ein und aus; Auf und Ab stellen die Lautstärke ein."
      "\n\nBei 'Hohe Stimme' und 'Tiefe Stimme' stellen -\u00A0und\u00A0+ (Bild ab, Bild auf) die 'Tonhöhe' ein; N "
      "schaltet "
      "'Natürliche Stimme' ein und aus, hier und beim Abspielen."
      "\fBefehle für die Tastenkürzel des Desktops, solange 'Live' läuft:\n\nparlomat --effect "
      "NAME\n--next-effect\n--previous-effect\n--mute, --unmute\n--toggle-mute\n--play-into-mic FILE\n--stop-playing",
      "Elige Grabar para grabar tu voz; Detener o Escape la termina. Elige un efecto arrastrando la "
      "imagen hacia un lado, haciendo clic en las flechas de arriba, girando la rueda del ratón o "
      "pulsando izquierda o derecha; luego Reproducir.\fGuardar, en el menú Opciones, guarda el "
      "efecto mostrado como el siguiente archivo numerado en la carpeta\n%s"
      "\fTeclas\n\nIntro: la tecla central\nF1, F2 (Escape): las teclas izquierda y derecha\nArriba, "
      "Abajo: moverte en los menús\nIzquierda, Derecha: cambiar el efecto\n+, -: volumen; M: "
      "silencio\nF11: pantalla completa"
      "\fPara importar una grabación, suelta un archivo de audio (WAV, FLAC, Ogg, MP3) en la ventana o "
      "inicia parlomat ARCHIVO.\n\nEn directo, en el menú Opciones, habla con el efecto al instante, como "
      "el micrófono \"Parlomat microphone\" que otras aplicaciones pueden elegir."
      "\fMis grabaciones, en el menú Opciones, muestra los archivos guardados, el más reciente primero. Reproducir "
      "reproduce uno; Borrar lo borra tras una pregunta.\n\nAbrir carpeta muestra la carpeta en el gestor de archivos; "
      "Copiar ruta copia su ruta al portapapeles."
      "\fEn la pantalla En directo, Tomas reproduce un archivo guardado en el micrófono, sobre tu voz.\n\nLa tecla "
      "central activa o desactiva Oírme; Arriba y Abajo ajustan su volumen."
      "\n\nCon Tono agudo o Tono grave, -\u00A0y\u00A0+ (Av Pág, Re Pág) ajustan el Tono; N activa o desactiva Voz "
      "natural, aquí "
      "y en la pantalla de reproducción."
      "\fÓrdenes para los atajos de teclado del escritorio, mientras En directo está en marcha:\n\nparlomat --effect "
      "NAME\n--next-effect\n--previous-effect\n--mute, --unmute\n--toggle-mute\n--play-into-mic FILE\n--stop-playing",
      "Sélectionnez Enregistrer pour enregistrer votre voix ; Arrêter ou Échap y met fin. Choisissez "
      "un effet en faisant glisser l'image sur le côté, en cliquant sur les flèches en haut, avec la "
      "molette de la souris ou les touches gauche et droite, puis Lire.\fSauvegarder, dans le menu "
      "Options, garde l'effet affiché comme prochain fichier numéroté du dossier\n%s"
      "\fTouches\n\nEntrée : la touche du milieu\nF1, F2 (Échap) : les touches de gauche et de "
      "droite\nHaut, Bas : se déplacer dans les menus\nGauche, Droite : changer d'effet\n+, - : "
      "volume ; M : muet\nF11 : plein écran"
      "\fPour importer un enregistrement, déposez un fichier audio (WAV, FLAC, Ogg, MP3) sur la "
      "fenêtre ou lancez parlomat FICHIER.\n\nEn direct, dans le menu Options, parle avec l'effet en "
      "direct, comme le micro \"Parlomat microphone\" que les autres applications peuvent choisir."
      "\fMes enregistrements, dans le menu Options, liste les fichiers sauvegardés, le plus récent d'abord. Lire en "
      "lit un ; Supprimer le supprime après une question.\n\nOuvrir le dossier montre le dossier dans le gestionnaire "
      "de fichiers ; Copier le chemin met son chemin dans le presse-papiers."
      "\fSur l'écran En direct, Prises joue un fichier sauvegardé dans le micro, par-dessus votre voix.\n\nLa touche "
      "du milieu active ou coupe M'entendre ; Haut et Bas règlent son volume."
      "\n\nAvec Voix aiguë ou Voix grave, -\u00A0et\u00A0+ (Page suiv., Page préc.) règlent la Hauteur ; N active ou "
      "coupe Voix "
      "naturelle, ici et sur l'écran de lecture."
      "\fCommandes pour les raccourcis clavier du bureau, pendant que En direct tourne :\n\nparlomat --effect "
      "NAME\n--next-effect\n--previous-effect\n--mute, --unmute\n--toggle-mute\n--play-into-mic FILE\n--stop-playing",
      "Seleziona Registra per registrare la tua voce; Interrompi o Esc la termina. Scegli l'effetto "
      "trascinando l'immagine di lato, facendo clic sulle frecce in alto, girando la rotellina del "
      "mouse o premendo sinistra o destra, poi Riproduci.\fSalva, nel menu Opzioni, conserva "
      "l'effetto mostrato come prossimo file numerato nella cartella\n%s"
      "\fTasti\n\nInvio: il tasto centrale\nF1, F2 (Esc): i tasti sinistro e destro\nSu, Giù: "
      "muoversi nei menu\nSinistra, Destra: cambiare effetto\n+, -: volume; M: muto\nF11: schermo "
      "intero"
      "\fPer importare una registrazione, trascina un file audio (WAV, FLAC, Ogg, MP3) sulla finestra "
      "o avvia parlomat FILE.\n\nDal vivo, nel menu Opzioni, parla con l'effetto in diretta, come il "
      "microfono \"Parlomat microphone\" che le altre applicazioni possono scegliere."
      "\fLe mie registrazioni, nel menu Opzioni, elenca i file salvati, dal più recente. Riproduci ne riproduce uno; "
      "Elimina lo elimina dopo una domanda.\n\nApri cartella mostra la cartella nel file manager; Copia percorso ne "
      "mette il percorso negli appunti."
      "\fNella schermata Dal vivo, Riprese riproduce un file salvato nel microfono, sopra la tua voce.\n\nIl tasto "
      "centrale attiva o disattiva Ascoltarmi; Su e Giù ne regolano il volume."
      "\n\nCon Tono alto o Tono basso, -\u00A0e\u00A0+ (Pag giù, Pag su) regolano l'Altezza; N attiva o disattiva Voce "
      "naturale, "
      "qui e nella schermata di riproduzione."
      "\fComandi per le scorciatoie da tastiera del desktop, mentre Dal vivo è attivo:\n\nparlomat --effect "
      "NAME\n--next-effect\n--previous-effect\n--mute, --unmute\n--toggle-mute\n--play-into-mic FILE\n--stop-playing"}},
    {&Str::str_LBL_CREATED_NUM, {"Created:", "Erstellt:", "Fecha de creación:", "Créé:", "Data di creazione:"}},
    {&Str::str_LBL_LENGTH_NUM, {"Length:", "Dauer:", "Duración:", "Durée:", "Durata:"}},
    {&Str::str_LBL_LOCATION_NUM, {"Location:", "Position:", "Ubicación:", "Emplacement:", "Posizione:"}},
    {&Str::str_LBL_PLAYING, {"Playing", "Abspielen", "Reproduciendo", "Lecture", "Riproduzione in corso"}},
    {&Str::str_LBL_RECORDING, {"Recording", "Aufnehmen", "Grabando", "Enregistrement", "Registrazione in corso"}},
    {&Str::str_LBL_SIZE_NUM, {"Size:", "Größe:", "Tamaño:", "Taille:", "Dimensione:"}},
    {&Str::str_LBL_SOUND_SAVED_AS,
     {"Sound saved as:", "Gespeichert unter:", "Sonido guardado como:", "Son enregistré sous:", "Suono salvato come:"}},
    {&Str::str_LBL_SOUND_SAVED_MEM_CARD,
     {"Sound saved on memory card.", "Sound gespeich. auf Speicherkart", "Sonido guardado en tarjeta mem.",
      "Son enregistré sur carte mém.", "Suono salvato su memory card."}},
    {&Str::str_LBL_SOUND_SAVED_PHONE,
     {"Sound saved on phone memory.", "Sound gespeich. im Telefonspeicher", "Sonido guardado en mem. tfno",
      "Son enregistré dans mém. tél.", "Suono salvato su mem. telefono."}},
    {&Str::str_LOW_MEM_TXT,
     {"There is not enough free disk space. Please free some by deleting files you no longer "
      "need.",
      "Nicht genug freier Speicherplatz. Geben Sie Platz frei, indem Sie nicht benötigte Dateien "
      "löschen.",
      "No hay suficiente espacio libre en el disco. Libera espacio eliminando archivos que ya no "
      "necesites.",
      "Il n'y a pas assez d'espace libre sur le disque. Libérez-en en supprimant des fichiers "
      "inutiles.",
      "Spazio libero su disco insufficiente. Liberane eliminando i file che non ti servono più."}},
    {&Str::str_MI_HELP, {"Help", "Hilfe", "Ayuda", "Aide", "Guida"}},
    {&Str::str_MI_LANGUAGE, {"Language", "Sprache", "Idioma", "Langue", "Lingua"}},
    {&Str::str_MI_SAVE, {"Save", "Speichern", "Guardar", "Sauvegarder", "Salva"}},
    {&Str::str_MI_SETTINGS, {"Settings", "Einstellungen", "Ajustes", "Paramètres", "Impostazioni"}},
    {&Str::str_MI_SETTINGS_SAVE_TO, {"Save to", "Speichern unter", "Guardar en", "Enregistrer sous", "Salva in"}},
    {&Str::str_PLEASE_WAIT, {"Please wait", "Bitte warten", "Espera", "Veuillez patienter", "Attendi..."}},
    {&Str::str_SETTINGS_MEMORY_CARD,
     {"Memory card", "Speicherkarte", "Tarjeta de memoria", "Carte mémoire", "Memory card"}},
    {&Str::str_SETTINGS_PHONE,
     {"Phone memory", "Telefonspeicher", "Memoria del teléfon.", "Mémoire téléphone", "Memoria telefono"}},
    {&Str::str_SK_BACK, {"Back", "Zurück", "Atrás", "Retour", "Indietro"}},
    {&Str::str_SK_CANCEL, {"Cancel", "Abbrechen", "Cancelar", "Annuler", "Annulla"}},
    {&Str::str_SK_INFO, {"Info", "Info", "Informac.", "Infos", "Info"}},
    {&Str::str_SK_MENU, {"Menu", "Menü", "Menú", "Menu", "Menu"}},
    {&Str::str_SK_NO, {"No", "Nein", "No", "Non", "No"}},
    {&Str::str_SK_OK, {"OK", "OK", "OK", "OK", "OK"}},
    {&Str::str_SK_OPTIONS, {"Options", "Optionen", "Opciones", "Options", "Opzioni"}},
    {&Str::str_SK_PAUSE, {"Pause", "Pause", "Pausa", "Pause", "Sospendi"}},
    {&Str::str_SK_PLAY, {"Play", "Abspielen", "Reproducir", "Lire", "Riproduci"}},
    {&Str::str_SK_QUIT, {"Quit", "Beenden", "Salir", "Quitter", "Esci"}},
    {&Str::str_SK_RECORD, {"Record", "Aufnahme", "Grabar", "Enregistrer", "Registra"}},
    {&Str::str_SK_SELECT, {"Select", "Wählen", "Seleccionar", "Sélect.", "Seleziona"}},
    {&Str::str_SK_STOP, {"Stop", "Stopp", "Detener", "Arrêter", "Interrompi"}},
    {&Str::str_SK_YES, {"Yes", "Ja", "Sí", "Oui", "Sì"}},
    {&Str::str_START_RECORDING,
     {"Press Record to start recording your voice.", "Drücken Sie 'Aufnahme', um Ihre Stimme aufzunehmen.",
      "Pulsa Grabar para empezar a grabar tu voz.",
      "Appuyez sur Enregistrer pour commencer l'enregistrement de votre voix.",
      "Premi Registra per avviare la registrazione della tua voce."}},
    {&Str::str_SILENT_DEVICE,
     {"Your device is currently in silent mode. Do you want to use sounds anyway?",
      "Ihr Gerät ist gerade auf lautlos geschaltet. Möchten Sie trotzdem Sounds "
      "verwenden?",
      "Tu dispositivo está en modo silencioso. ¿Seguro que quieres usar sonidos?",
      "Votre appareil est actuellement en mode silencieux. Souhaitez-vous quand même "
      "mettre le son?",
      "Ora il tuo dispositivo è in modalità silenziosa. Vuoi attivare l'audio lo "
      "stesso?"}},
    // The desktop's own texts: the volume, imports.
    {&Str::str_LBL_VOLUME, {"Volume", "Lautstärke", "Volumen", "Volume", "Volume"}},
    {&Str::str_LBL_MUTED, {"Muted", "Stumm", "Silenciado", "Muet", "Muto"}},
    {&Str::str_DLG_TITLE_NOT_IMPORTED,
     {"Not imported", "Nicht importiert", "No importado", "Non importé", "Non importato"}},
    {&Str::str_DLG_TITLE_IMPORTED, {"Imported", "Importiert", "Importado", "Importé", "Importato"}},
    {&Str::str_IMPORT_MISSING_TXT,
     {"The file does not exist.", "Die Datei existiert nicht.", "El archivo no existe.", "Le fichier n'existe pas.",
      "Il file non esiste."}},
    {&Str::str_IMPORT_FOLDER_TXT,
     {"This is a folder, not a file.", "Dies ist ein Ordner, keine Datei.", "Es una carpeta, no un archivo.",
      "C'est un dossier, pas un fichier.", "È una cartella, non un file."}},
    {&Str::str_IMPORT_UNREADABLE_TXT,
     {"The file cannot be read.", "Die Datei kann nicht gelesen werden.", "No se puede leer el archivo.",
      "Le fichier ne peut pas être lu.", "Impossibile leggere il file."}},
    {&Str::str_IMPORT_EMPTY_TXT,
     {"The file is empty.", "Die Datei ist leer.", "El archivo está vacío.", "Le fichier est vide.",
      "Il file è vuoto."}},
    {&Str::str_IMPORT_NOT_AUDIO_TXT,
     {"This is not an audio file that Parlomat can read.", "Dies ist keine Audiodatei, die Parlomat lesen kann.",
      "No es un archivo de audio que Parlomat pueda leer.", "Ce n'est pas un fichier audio que Parlomat sait lire.",
      "Non è un file audio che Parlomat può leggere."}},
    {&Str::str_IMPORT_DAMAGED_TXT,
     {"The audio file is damaged or holds no sound.", "Die Audiodatei ist beschädigt oder enthält keinen Ton.",
      "El archivo de audio está dañado o no contiene sonido.",
      "Le fichier audio est endommagé ou ne contient aucun son.", "Il file audio è danneggiato o non contiene suoni."}},
    {&Str::str_IMPORT_CUT_TXT,
     {"The file is longer than 20 seconds: only the first 20 seconds were kept.",
      "Die Datei ist länger als 20 Sekunden: nur die ersten 20 Sekunden wurden übernommen.",
      "El archivo dura más de 20 segundos: solo se han conservado los primeros 20 segundos.",
      "Le fichier dure plus de 20 secondes : seules les 20 premières secondes ont été conservées.",
      "Il file dura più di 20 secondi: sono stati mantenuti solo i primi 20 secondi."}},
    {&Str::str_DISCARD_RECORDING,
     {"Discard the recording?", "Die Aufnahme verwerfen?", "¿Descartar la grabación?", "Abandonner l'enregistrement ?",
      "Scartare la registrazione?"}},
    {&Str::str_DLG_TITLE_DISK_FULL, {"Disk full", "Datenträger voll", "Disco lleno", "Disque plein", "Disco pieno"}},
    {&Str::str_ERROR_FOLDER_NOT_CREATED_TXT,
     {"Cannot create the folder", "Der Ordner kann nicht angelegt werden:", "No se puede crear la carpeta",
      "Impossible de créer le dossier", "Impossibile creare la cartella"}},
    {&Str::str_ERROR_FOLDER_FULL_TXT,
     {"Nothing more can be written to the folder",
      "In den Ordner kann nichts mehr geschrieben werden:", "No se puede escribir nada más en la carpeta",
      "Plus rien ne peut être écrit dans le dossier", "Non si può scrivere altro nella cartella"}},
    {&Str::str_FREE_SPACE_AND_RETRY_TXT,
     {"Free some space, then try again.", "Geben Sie Speicherplatz frei und versuchen Sie es erneut.",
      "Libera espacio e inténtalo de nuevo.", "Libérez de l'espace, puis réessayez.", "Libera spazio e riprova."}},
    {&Str::str_REC_KEPT_UP_TO_FULL_TXT,
     {"The recording was kept up to the last part that could be written.",
      "Die Aufnahme bleibt bis zum letzten Teil erhalten, der geschrieben werden konnte.",
      "La grabación se ha conservado hasta la última parte que se pudo escribir.",
      "L'enregistrement a été gardé jusqu'à la dernière partie qui a pu être écrite.",
      "La registrazione è stata conservata fino all'ultima parte scritta."}},
    {&Str::str_REC_NOT_WRITTEN_TXT,
     {"The recording could not be written.", "Die Aufnahme konnte nicht geschrieben werden.",
      "No se pudo escribir la grabación.", "L'enregistrement n'a pas pu être écrit.",
      "Non è stato possibile scrivere la registrazione."}},
    {&Str::str_NO_SOUND_DEVICE_TXT,
     {"No sound device was found: recording and playback are not available. Importing files, the effects "
      "and saving still work.",
      "Kein Audiogerät gefunden: Aufnahme und Wiedergabe sind nicht möglich. Dateien importieren, die "
      "Effekte und das Speichern funktionieren weiterhin.",
      "No se encontró ningún dispositivo de sonido: no se puede grabar ni reproducir. Importar archivos, "
      "los efectos y guardar siguen funcionando.",
      "Aucun périphérique audio trouvé : l'enregistrement et la lecture ne sont pas disponibles. "
      "L'import de fichiers, les effets et la sauvegarde fonctionnent toujours.",
      "Nessun dispositivo audio trovato: registrazione e riproduzione non sono disponibili. "
      "Importazione di file, effetti e salvataggio funzionano comunque."}},
    {&Str::str_MI_LIVE, {"Live", "Live", "En directo", "En direct", "Dal vivo"}},
    {&Str::str_LIVE_NEEDS_PIPEWIRE,
     {"Live voice needs PipeWire, the sound server of the Linux desktop, and it is not running.",
      "Die Live-Stimme braucht PipeWire, den Soundserver des Linux-Desktops, und der läuft nicht.",
      "La voz en directo necesita PipeWire, el servidor de sonido del escritorio Linux, y no está en marcha.",
      "La voix en direct a besoin de PipeWire, le serveur de son du bureau Linux, qui ne tourne pas.",
      "La voce dal vivo richiede PipeWire, il server audio del desktop Linux, che non è in esecuzione."}},
    {&Str::str_LIVE_NOT_AVAILABLE,
     {"Not available live", "Live nicht verfügbar", "No disponible en directo", "Indisponible en direct",
      "Non disponibile dal vivo"}},
    {&Str::str_LIVE_INPUT, {"Input", "Eingang", "Entrada", "Entrée", "Ingresso"}},
    {&Str::str_LIVE_HEAR_MYSELF, {"Hear myself", "Mithören", "Oírme", "M'entendre", "Ascoltarmi"}},
    {&Str::str_LIVE_ON, {"On", "Ein", "Sí", "Oui", "Sì"}},
    {&Str::str_LIVE_OFF, {"Off", "Aus", "No", "Non", "No"}},
    {&Str::str_LIVE_HEADPHONES,
     {"Use headphones, or it echoes.", "Kopfhörer nutzen, sonst hallt es.", "Usa auriculares o habrá eco.",
      "Utilisez un casque, sinon ça résonne.", "Usa le cuffie, o ci sarà eco."}},
    {&Str::str_LIVE_USED_BY,
     {"Parlomat microphone: used by %d applications", "Parlomat-Mikrofon: von %d Anwendungen genutzt",
      "Micrófono Parlomat: usado por %d aplicaciones", "Micro Parlomat : utilisé par %d applications",
      "Microfono Parlomat: usato da %d applicazioni"}},
    {&Str::str_LIVE_LATENCY,
     {"Added latency: %d ms", "Zusätzliche Latenz: %d ms", "Latencia añadida: %d ms", "Latence ajoutée : %d ms",
      "Latenza aggiunta: %d ms"}},
    {&Str::str_LBL_ALREADY_SAVED_AS,
     {"Already saved as:", "Bereits gespeichert unter:", "Ya guardado como:", "Déjà enregistré sous:",
      "Già salvato come:"}},
    {&Str::str_SK_NEXT, {"Next", "Weiter", "Siguiente", "Suivant", "Avanti"}},
    {&Str::str_MI_QUALITY_CLASSIC,
     {"Quality: Classic", "Qualität: Klassisch", "Calidad: Clásica", "Qualité : Classique", "Qualità: Classica"}},
    {&Str::str_MI_QUALITY_FULL,
     {"Quality: Full", "Qualität: Voll", "Calidad: Completa", "Qualité : Complète", "Qualità: Piena"}},
    {&Str::str_LIVE_USED_BY_ONE,
     {"Parlomat microphone: used by %d application", "Parlomat-Mikrofon: von %d Anwendung genutzt",
      "Micrófono Parlomat: usado por %d aplicación", "Micro Parlomat : utilisé par %d application",
      "Microfono Parlomat: usato da %d applicazione"}},
    {&Str::str_LIVE_STARTING, {"Starting...", "Wird gestartet...", "Iniciando...", "Démarrage...", "Avvio..."}},
    {&Str::str_LIVE_NO_MICROPHONE,
     {"No microphone", "Kein Mikrofon", "Sin micrófono", "Pas de micro", "Nessun microfono"}},
    {&Str::str_LIVE_SERVER_GONE,
     {"PipeWire went away; waiting for it to come back", "PipeWire ist weg; warte, bis es wiederkommt",
      "PipeWire se ha ido; esperando a que vuelva", "PipeWire est parti ; en attente de son retour",
      "PipeWire è sparito; in attesa che torni"}},
    {&Str::str_LIVE_FAILED,
     {"The live voice did not start:", "Die Live-Stimme ist nicht gestartet:", "La voz en directo no se inició:",
      "La voix en direct n'a pas démarré :", "La voce dal vivo non è partita:"}},
    {&Str::str_LIVE_STOPPED,
     {"The live voice stopped:", "Die Live-Stimme hat aufgehört:", "La voz en directo se detuvo:",
      "La voix en direct s'est arrêtée :", "La voce dal vivo si è fermata:"}},
    {&Str::str_LIVE_SK_HEAR_OFF, {"Hear: off", "Hören: aus", "Oír: no", "Retour off", "Ascolto: no"}},
    {&Str::str_LIVE_SK_HEAR_ON, {"Hear: on", "Hören: an", "Oír: sí", "Retour on", "Ascolto: sì"}},
    {&Str::str_KEEP_LAST_TAKE,
     {"A recording from last time was not saved. Keep it?",
      "Eine Aufnahme vom letzten Mal wurde nicht gespeichert. Behalten?",
      "Una grabación de la última vez no se guardó. ¿Conservarla?",
      "Un enregistrement de la dernière fois n'a pas été sauvegardé. Le garder ?",
      "Una registrazione dell'ultima volta non è stata salvata. Tenerla?"}},
    {&Str::str_ERROR_REC_FILE_TXT,
     {"The recording file cannot be made:", "Die Aufnahmedatei kann nicht angelegt werden:",
      "No se puede crear el archivo de la grabación:", "Impossible de créer le fichier de l'enregistrement :",
      "Impossibile creare il file della registrazione:"}},
    {&Str::str_CAUSE_NOT_WRITABLE,
     {"The folder is read-only or not writable.", "Der Ordner ist schreibgeschützt oder nicht beschreibbar.",
      "La carpeta es de solo lectura o no se puede escribir.", "Le dossier est en lecture seule ou non inscriptible.",
      "La cartella è di sola lettura o non scrivibile."}},
    {&Str::str_CAUSE_DISK_FULL,
     {"The disk is full, or no more files can be made on it.",
      "Der Datenträger ist voll, oder es können keine Dateien mehr darauf angelegt werden.",
      "El disco está lleno o ya no se pueden crear archivos en él.",
      "Le disque est plein, ou plus aucun fichier ne peut y être créé.",
      "Il disco è pieno o non si possono più creare file."}},
    {&Str::str_CAUSE_FOLDER_IN_THE_WAY,
     {"A folder of that name is in the way.", "Ein Ordner dieses Namens ist im Weg.",
      "Una carpeta con ese nombre lo impide.", "Un dossier de ce nom est dans le chemin.",
      "Una cartella con quel nome è d'intralcio."}},
    {&Str::str_CAUSE_NOT_A_FILE,
     {"Something that is not a file is in the way.", "Etwas, das keine Datei ist, ist im Weg.",
      "Algo que no es un archivo lo impide.", "Quelque chose qui n'est pas un fichier est dans le chemin.",
      "Qualcosa che non è un file è d'intralcio."}},
    {&Str::str_CAUSE_OTHER,
     {"The system refused it.", "Das System hat es abgelehnt.", "El sistema lo ha rechazado.", "Le système l'a refusé.",
      "Il sistema l'ha rifiutato."}},
    {&Str::str_ERROR_FILE_WRITE_TXT,
     {"The file cannot be written:", "Die Datei kann nicht geschrieben werden:", "No se puede escribir el archivo:",
      "Impossible d'écrire le fichier :", "Impossibile scrivere il file:"}},
    {&Str::str_CAUSE_NOT_A_FOLDER,
     {"Something that is not a folder is in the way (a file, a link or a pipe).",
      "Etwas, das kein Ordner ist, ist im Weg (eine Datei, eine Verknüpfung oder eine Pipe).",
      "Algo que no es una carpeta lo impide (un archivo, un enlace o una tubería).",
      "Quelque chose qui n'est pas un dossier est dans le chemin (un fichier, un lien ou un tube).",
      "Qualcosa che non è una cartella è d'intralcio (un file, un collegamento o una pipe)."}},
    {&Str::str_MI_MY_RECORDINGS,
     {"My recordings", "Meine Aufnahmen", "Mis grabaciones", "Mes enregistrements", "Le mie registrazioni"}},
    {&Str::str_REC_OPEN_FOLDER,
     {"Open folder", "Ordner öffnen", "Abrir carpeta", "Ouvrir le dossier", "Apri cartella"}},
    {&Str::str_REC_COPY_PATH,
     {"Copy folder path", "Ordnerpfad kopieren", "Copiar ruta", "Copier le chemin", "Copia percorso"}},
    {&Str::str_REC_NONE,
     {"No saved recordings yet.", "Noch keine gespeicherten Aufnahmen.", "Aún no hay grabaciones guardadas.",
      "Aucun enregistrement sauvegardé.", "Ancora nessuna registrazione salvata."}},
    {&Str::str_REC_DAMAGED, {"Damaged", "Beschädigt", "Dañado", "Endommagé", "Danneggiato"}},
    {&Str::str_REC_DAMAGED_TXT,
     {"The file is damaged and cannot be played.", "Die Datei ist beschädigt und kann nicht abgespielt werden.",
      "El archivo está dañado y no se puede reproducir.", "Le fichier est endommagé et ne peut pas être lu.",
      "Il file è danneggiato e non può essere riprodotto."}},
    {&Str::str_SK_DELETE, {"Delete", "Löschen", "Borrar", "Supprimer", "Elimina"}},
    {&Str::str_REC_DELETE_ASK,
     {"Delete this recording for good?", "Diese Aufnahme endgültig löschen?", "¿Borrar esta grabación para siempre?",
      "Supprimer définitivement cet enregistrement ?", "Eliminare definitivamente questa registrazione?"}},
    {&Str::str_REC_NOT_DELETED_TXT,
     {"The file could not be deleted.", "Die Datei konnte nicht gelöscht werden.", "No se pudo borrar el archivo.",
      "Le fichier n'a pas pu être supprimé.", "Non è stato possibile eliminare il file."}},
    {&Str::str_REC_PATH_COPIED,
     {"The folder's path is on the clipboard:", "Der Ordnerpfad ist in der Zwischenablage:",
      "La ruta de la carpeta está en el portapapeles:", "Le chemin du dossier est dans le presse-papiers :",
      "Il percorso della cartella è negli appunti:"}},
    {&Str::str_REC_NOT_COPIED,
     {"The path could not be copied. It is:", "Der Pfad konnte nicht kopiert werden. Er lautet:",
      "No se pudo copiar la ruta. Es:", "Le chemin n'a pas pu être copié. Le voici :",
      "Non è stato possibile copiare il percorso. È:"}},
    {&Str::str_REC_NOT_OPENED,
     {"The folder could not be opened. It is:", "Der Ordner konnte nicht geöffnet werden. Er liegt unter:",
      "No se pudo abrir la carpeta. Está en:", "Le dossier n'a pas pu être ouvert. Le voici :",
      "Non è stato possibile aprire la cartella. Si trova in:"}},
    {&Str::str_LIVE_MUTED, {"Muted", "Stumm", "Silenciado", "Muet", "Muto"}},
    {&Str::str_SK_RECORDINGS, {"Takes", "Aufnahmen", "Tomas", "Prises", "Riprese"}},
    {&Str::str_REC_INTO_MIC, {"Into the microphone", "Ins Mikrofon", "Al micrófono", "Dans le micro", "Nel microfono"}},
    {&Str::str_VOICE_PITCH, {"Pitch", "Tonhöhe", "Tono", "Hauteur", "Altezza"}},
    {&Str::str_VOICE_SEMITONES, {"%d semitones", "%d Halbtöne", "%d semitonos", "%d demi-tons", "%d semitoni"}},
    {&Str::str_VOICE_SEMITONE, {"%d semitone", "%d Halbton", "%d semitono", "%d demi-ton", "%d semitono"}},
    {&Str::str_VOICE_NATURAL, {"Natural voice", "Natürliche Stimme", "Voz natural", "Voix naturelle", "Voce naturale"}},
};

} // namespace

Str::Str() = default;
Str::~Str() = default;

// Has to run before the str_ fields are used as ids. It must not run twice without static_dtor in
// between: the second run would overwrite the only pointer held here to the array of language name
// ids, and would register each text again.
void Str::static_ctor() {
    // This array only carries the names to the registry. Unlike the arrays made for the texts
    // below, it stays with this method and is freed as soon as the call is over.
    String** names = newArr<String*>(Res::LANG_COUNT);
    for (std::int32_t i = 0; i < Res::LANG_COUNT; i++) names[i] = new String(LANG_NAMES[i]);
    str_LangNameIds = Res::addLanguageNames(names);
    // The strings now belong to the registry; only the array is ours.
    deleteArrFunc(names);

    // The rows are registered from top to bottom, after the language names, so moving a row can
    // change the ids handed out. Code should go through the fields and not rely on fixed numbers.
    for (const Text& t : TEXTS) {
        // A new array for each row, because a text resource keeps the array it is given and
        // deletes it along with its strings. Freeing or reusing it here would leave the registry
        // with a dead pointer.
        String** texts = newArr<String*>(Res::LANG_COUNT);
        // The position in the row decides the language: for str_SK_YES this builds "Yes", "Ja",
        // "Sí", "Oui" and "Sì", in that order. Two texts exchanged in a row would show up under
        // each other's language without any error.
        for (std::int32_t i = 0; i < Res::LANG_COUNT; i++) texts[i] = new String(t.lang[i]);
        *t.id = Res::addStr(texts);
    }
    // Uses the form of addStr that takes one text, so there is no array to build. Being outside
    // the loop, it is registered last.
    str_LIVE_REASON = Res::addStr("");
}

// Finds the row by comparing addresses, so the caller must pass the field itself, as in
// englishText(&Str::str_SK_YES), which gives "Yes"; the address of a copy of the id finds nothing.
// It works before static_ctor and after static_dtor, since the table is constant. The result is a
// string literal that must not be freed, with placeholders such as %d still in it.
const char* Str::englishText(const std::int32_t* idField) {
    for (const Text& t : TEXTS)
        if (t.id == idField) return t.lang[0];
    // Reached for a field without a row, such as str_LIVE_REASON, so callers have to be ready for
    // null.
    return nullptr;
}

// Frees only what this class owns, the array of ids. The strings belong to the registry's
// resources and go with them.
void Str::static_dtor() {
    deleteArrFunc(str_LangNameIds);
    // Leaves no pointer to the freed array behind, and puts the field back to its value from
    // before static_ctor.
    str_LangNameIds = nullptr;
}
