// The string tables: the ids in registration order, texts of every language (decoded from
// UTF-8 with every character kept) and the language names.

#include <set>

#include "ResourcesTestSupport.h"
#include "fmk/GnoArray.h"
#include "support/ClassScope.h"

namespace {

using StrTest = StringTableFixture;

// Ids come from one running counter, so each depends on all registrations before it: the
// placeholder takes 12, the language names 13 to 17, the translated texts 18 to 142 and the Live
// screen's reason 143. A text registered in the middle moves every later id up by one and fails
// the rows after it; one added at the end leaves them as they are.
TEST_F(StrTest, IdsFollowTheRegistrationOrder) {
    EXPECT_EQ(placeholderId, 12);
    ASSERT_EQ(arrLen(Str::str_LangNameIds), 5);
    for (std::int32_t i = 0; i < 5; i++) EXPECT_EQ(Str::str_LangNameIds[i], 13 + i);
    struct IdCase {
        const std::int32_t* id;
        std::int32_t expected;
    };
    // The rows stand in the order of registration, with no gap in the numbers. A new text needs
    // its row here, and the count of 125 and the closing ids below have to move with it.
    const IdCase cases[] = {
        {&Str::str_APP_NAME, 18},
        {&Str::str_ROTATE_SCREEN, 19},
        {&Str::str_DLG_TITLE_ERROR, 20},
        {&Str::str_DLG_TITLE_HELP, 21},
        {&Str::str_DLG_TITLE_INFO, 22},
        {&Str::str_DLG_TITLE_LOW_MEM, 23},
        {&Str::str_DLG_TITLE_NO_MEM_CARD, 24},
        {&Str::str_ERROR_APPLICATION_WILL_QUIT_TXT, 25},
        {&Str::str_ERROR_AUDIO_NO_ACCESS_TXT, 26},
        {&Str::str_ERROR_DEV_NOT_SUPPORTED_TXT, 27},
        {&Str::str_ERROR_FILE_IO_TXT, 28},
        {&Str::str_ERROR_HEAP_TOO_LOW_TXT, 29},
        {&Str::str_FX_BACKWARDS, 30},
        {&Str::str_FX_DRUNK, 31},
        {&Str::str_FX_FAST_TALKER, 32},
        {&Str::str_FX_HIGH_PITCH, 33},
        {&Str::str_FX_INTONATION_FLIP, 34},
        {&Str::str_FX_LOW_PITCH, 35},
        {&Str::str_FX_NO_EFFECT, 36},
        {&Str::str_FX_RAPPER, 37},
        {&Str::str_FX_ROBOT, 38},
        {&Str::str_HELP_TXT, 39},
        {&Str::str_LBL_CREATED_NUM, 40},
        {&Str::str_LBL_LENGTH_NUM, 41},
        {&Str::str_LBL_LOCATION_NUM, 42},
        {&Str::str_LBL_PLAYING, 43},
        {&Str::str_LBL_RECORDING, 44},
        {&Str::str_LBL_SIZE_NUM, 45},
        {&Str::str_LBL_SOUND_SAVED_AS, 46},
        {&Str::str_LBL_SOUND_SAVED_MEM_CARD, 47},
        {&Str::str_LBL_SOUND_SAVED_PHONE, 48},
        {&Str::str_LOW_MEM_TXT, 49},
        {&Str::str_MI_HELP, 50},
        {&Str::str_MI_LANGUAGE, 51},
        {&Str::str_MI_SAVE, 52},
        {&Str::str_MI_SETTINGS, 53},
        {&Str::str_MI_SETTINGS_SAVE_TO, 54},
        {&Str::str_PLEASE_WAIT, 55},
        {&Str::str_SETTINGS_MEMORY_CARD, 56},
        {&Str::str_SETTINGS_PHONE, 57},
        {&Str::str_SK_BACK, 58},
        {&Str::str_SK_CANCEL, 59},
        {&Str::str_SK_INFO, 60},
        {&Str::str_SK_MENU, 61},
        {&Str::str_SK_NO, 62},
        {&Str::str_SK_OK, 63},
        {&Str::str_SK_OPTIONS, 64},
        {&Str::str_SK_PAUSE, 65},
        {&Str::str_SK_PLAY, 66},
        {&Str::str_SK_QUIT, 67},
        {&Str::str_SK_RECORD, 68},
        {&Str::str_SK_SELECT, 69},
        {&Str::str_SK_STOP, 70},
        {&Str::str_SK_YES, 71},
        {&Str::str_START_RECORDING, 72},
        {&Str::str_SILENT_DEVICE, 73},
        // The desktop's own texts.
        {&Str::str_LBL_VOLUME, 74},
        {&Str::str_LBL_MUTED, 75},
        {&Str::str_DLG_TITLE_NOT_IMPORTED, 76},
        {&Str::str_DLG_TITLE_IMPORTED, 77},
        {&Str::str_IMPORT_MISSING_TXT, 78},
        {&Str::str_IMPORT_FOLDER_TXT, 79},
        {&Str::str_IMPORT_UNREADABLE_TXT, 80},
        {&Str::str_IMPORT_EMPTY_TXT, 81},
        {&Str::str_IMPORT_NOT_AUDIO_TXT, 82},
        {&Str::str_IMPORT_DAMAGED_TXT, 83},
        {&Str::str_IMPORT_CUT_TXT, 84},
        {&Str::str_DISCARD_RECORDING, 85},
        {&Str::str_DLG_TITLE_DISK_FULL, 86},
        {&Str::str_ERROR_FOLDER_NOT_CREATED_TXT, 87},
        {&Str::str_ERROR_FOLDER_FULL_TXT, 88},
        {&Str::str_FREE_SPACE_AND_RETRY_TXT, 89},
        {&Str::str_REC_KEPT_UP_TO_FULL_TXT, 90},
        {&Str::str_REC_NOT_WRITTEN_TXT, 91},
        {&Str::str_NO_SOUND_DEVICE_TXT, 92},
        {&Str::str_MI_LIVE, 93},
        {&Str::str_LIVE_NEEDS_PIPEWIRE, 94},
        {&Str::str_LIVE_NOT_AVAILABLE, 95},
        {&Str::str_LIVE_INPUT, 96},
        {&Str::str_LIVE_HEAR_MYSELF, 97},
        {&Str::str_LIVE_ON, 98},
        {&Str::str_LIVE_OFF, 99},
        {&Str::str_LIVE_HEADPHONES, 100},
        {&Str::str_LIVE_USED_BY, 101},
        {&Str::str_LIVE_LATENCY, 102},
        {&Str::str_LBL_ALREADY_SAVED_AS, 103},
        {&Str::str_SK_NEXT, 104},
        {&Str::str_MI_QUALITY_CLASSIC, 105},
        {&Str::str_MI_QUALITY_FULL, 106},
        {&Str::str_LIVE_USED_BY_ONE, 107},
        {&Str::str_LIVE_STARTING, 108},
        {&Str::str_LIVE_NO_MICROPHONE, 109},
        {&Str::str_LIVE_SERVER_GONE, 110},
        {&Str::str_LIVE_FAILED, 111},
        {&Str::str_LIVE_STOPPED, 112},
        {&Str::str_LIVE_SK_HEAR_OFF, 113},
        {&Str::str_LIVE_SK_HEAR_ON, 114},
        {&Str::str_KEEP_LAST_TAKE, 115},
        {&Str::str_ERROR_REC_FILE_TXT, 116},
        {&Str::str_CAUSE_NOT_WRITABLE, 117},
        {&Str::str_CAUSE_DISK_FULL, 118},
        {&Str::str_CAUSE_FOLDER_IN_THE_WAY, 119},
        {&Str::str_CAUSE_NOT_A_FILE, 120},
        {&Str::str_CAUSE_OTHER, 121},
        {&Str::str_ERROR_FILE_WRITE_TXT, 122},
        {&Str::str_CAUSE_NOT_A_FOLDER, 123},
        {&Str::str_MI_MY_RECORDINGS, 124},
        {&Str::str_REC_OPEN_FOLDER, 125},
        {&Str::str_REC_COPY_PATH, 126},
        {&Str::str_REC_NONE, 127},
        {&Str::str_REC_DAMAGED, 128},
        {&Str::str_REC_DAMAGED_TXT, 129},
        {&Str::str_SK_DELETE, 130},
        {&Str::str_REC_DELETE_ASK, 131},
        {&Str::str_REC_NOT_DELETED_TXT, 132},
        {&Str::str_REC_PATH_COPIED, 133},
        {&Str::str_REC_NOT_COPIED, 134},
        {&Str::str_REC_NOT_OPENED, 135},
        {&Str::str_LIVE_MUTED, 136},
        {&Str::str_SK_RECORDINGS, 137},
        {&Str::str_REC_INTO_MIC, 138},
        {&Str::str_VOICE_PITCH, 139},
        {&Str::str_VOICE_SEMITONES, 140},
        {&Str::str_VOICE_SEMITONE, 141},
        {&Str::str_VOICE_NATURAL, 142},
    };
    std::set<std::int32_t> seen;
    for (const IdCase& c : cases) {
        EXPECT_EQ(*c.id, c.expected);
        seen.insert(*c.id);
        // Every text has one entry per language, none of them empty.
        String** all = Res::getStrArray(*c.id);
        // Stops the test at a wrong length, because the loop below reads five entries and would
        // run past the end of a shorter array.
        ASSERT_EQ(arrLen(all), 5) << c.expected;
        for (std::int32_t lang = 0; lang < 5; lang++) {
            ASSERT_NE(all[lang], nullptr);
            EXPECT_FALSE(all[lang]->IsEmpty()) << c.expected << " " << lang;
        }
    }
    // 18 to 142 is 142 - 18 + 1 = 125 different ids. A row left out or entered twice in place of
    // another makes the set smaller.
    EXPECT_EQ(seen.size(), 125u);
    // Last, the one text the Live screen sets at run time (the session's reason, in English).
    EXPECT_EQ(Str::str_LIVE_REASON, 143);
    // One entry instead of five: this text is not translated, so it stays out of the table above,
    // whose loop asks for five.
    EXPECT_EQ(arrLen(Res::getStrArray(Str::str_LIVE_REASON)), 1);
    // The counter stands one past the last id. A text registered after the reason would pass all
    // the checks above and is caught here.
    EXPECT_EQ(Res::nextId, 144);
}

TEST_F(StrTest, LanguageNamesAreShownInTheirOwnLanguage) {
    const char* names[] = {"English", "Deutsch", "Espa\u00F1ol", "Fran\u00E7ais", "Italiano"};
    for (std::int32_t current = 0; current < 5; current++) {
        Res::setCurrLangIndex(current);
        // With Italian current (4), entry 2 must still read "Español", so that users find their
        // own language whatever is set.
        for (std::int32_t i = 0; i < 5; i++) EXPECT_EQ(utf8(Res::getStr(Str::str_LangNameIds[i])), names[i]);
    }
    // The name is stored once and not five times, so getStr() has to give this single entry for a
    // current language of 1 to 4 as well.
    EXPECT_EQ(arrLen(Res::getStrArray(Str::str_LangNameIds[2])), 1);
}

// One text in one language. The id is held by address because the list of cases is built before
// SetUp() registers the texts; a copy of the number taken then would not be the registered id. The
// test reads it through the pointer once the tables are up.
struct TextCase {
    const std::int32_t* id;
    std::int32_t lang;
    const char* text; // UTF-8
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class StrTextTest : public StringTableFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(StrTextTest, TextOfTheLanguage) {
    // getStr() chooses by the current language, so this has to come first. No case relies on the
    // language another one left behind.
    Res::setCurrLangIndex(GetParam().lang);
    EXPECT_EQ(utf8(Res::getStr(*GetParam().id)), GetParam().text);
}

// Each case runs as a test of its own, with the registry and the tables brought up anew. The whole
// text is compared, so spaces count too, such as the one that opens the texts of
// str_ROTATE_SCREEN. The samples lean towards accented letters, where a mistake in decoding would
// show.
INSTANTIATE_TEST_SUITE_P(
    Samples, StrTextTest,
    ::testing::Values(
        TextCase{&Str::str_SK_OK, 0, "OK"}, TextCase{&Str::str_SK_OK, 1, "OK"},
        TextCase{&Str::str_FX_HIGH_PITCH, 1, "Hohe Stimme"}, TextCase{&Str::str_FX_LOW_PITCH, 0, "Low pitch"},
        TextCase{&Str::str_FX_LOW_PITCH, 1, "Tiefe Stimme"}, TextCase{&Str::str_LBL_VOLUME, 1, "Lautst\u00E4rke"},
        TextCase{&Str::str_FX_HIGH_PITCH, 3, "Voix aigu\u00EB"}, TextCase{&Str::str_SK_YES, 2, "S\u00ED"},
        TextCase{&Str::str_SK_YES, 4, "S\u00EC"}, TextCase{&Str::str_SK_SELECT, 1, "W\u00E4hlen"},
        TextCase{&Str::str_SK_SELECT, 3, "S\u00E9lect."}, TextCase{&Str::str_LBL_SIZE_NUM, 1, "Gr\u00F6\u00DFe:"},
        TextCase{&Str::str_FX_BACKWARDS, 4, "All'indietro"},
        TextCase{&Str::str_LBL_SOUND_SAVED_PHONE, 0, "Sound saved on phone memory."},
        TextCase{&Str::str_LBL_SOUND_SAVED_PHONE, 1, "Sound gespeich. im Telefonspeicher"},
        TextCase{&Str::str_LBL_SOUND_SAVED_PHONE, 2, "Sonido guardado en mem. tfno"},
        TextCase{&Str::str_LBL_SOUND_SAVED_MEM_CARD, 1, "Sound gespeich. auf Speicherkart"},
        TextCase{&Str::str_DLG_TITLE_NO_MEM_CARD, 0, "No memory card "}, // trailing space kept
        TextCase{&Str::str_SETTINGS_PHONE, 2, "Memoria del tel\u00E9fon."},
        TextCase{&Str::str_PLEASE_WAIT, 4, "Attendi..."}, TextCase{&Str::str_SK_STOP, 3, "Arr\u00EAter"},
        TextCase{&Str::str_ROTATE_SCREEN, 2,
                 " Esta aplicati\u00F3n no puede ejecutarse  en modo paisaje. Cambia a modo retrato, por favor."},
        TextCase{&Str::str_ROTATE_SCREEN, 1,
                 " Die Applikation kann nichtim Landschaftsmodus laufen. Bitte wechsel zum Portraitmodus."},
        TextCase{&Str::str_SILENT_DEVICE, 2,
                 "Tu dispositivo est\u00E1 en modo silencioso. \u00BFSeguro que quieres usar sonidos?"},
        TextCase{&Str::str_ERROR_FILE_IO_TXT, 0, "An unexpected file read or write error has occurred."},
        TextCase{&Str::str_ERROR_AUDIO_NO_ACCESS_TXT, 0, "Cannot use the sound device."},
        TextCase{&Str::str_START_RECORDING, 3,
                 "Appuyez sur Enregistrer pour commencer l'enregistrement de votre voix."},
        TextCase{&Str::str_ERROR_HEAP_TOO_LOW_TXT, 1,
                 "Zu wenig Speicher. Schlie\u00DFen Sie andere Anwendungen und starten Sie dann neu."},
        // Words in the manner of the rest of each language.
        TextCase{&Str::str_SK_SELECT, 2, "Seleccionar"},
        TextCase{&Str::str_FX_INTONATION_FLIP, 2, "Cambio de entonaci\u00F3n"},
        TextCase{&Str::str_LBL_RECORDING, 4, "Registrazione in corso"}, TextCase{&Str::str_SK_PLAY, 4, "Riproduci"},
        TextCase{&Str::str_LBL_SOUND_SAVED_AS, 1, "Gespeichert unter:"},
        TextCase{&Str::str_SILENT_DEVICE, 0,
                 "Your device is currently in silent mode. Do you want to use sounds anyway?"},
        TextCase{&Str::str_LBL_ALREADY_SAVED_AS, 0, "Already saved as:"}));

// Seven pages between form feeds: recording and effects, saving (the folder in place of "%s", on
// a row of its own), the keys, importing and Live, My recordings, the Live screen's keys (Takes,
// Hear myself and its level, the pitch effects' amount and Natural voice), and the
// commands a desktop shortcut can run. The pages name the labels as the screens show them in that
// language, so a label renamed in one language and not in the help fails here.
TEST_F(StrTest, HelpTextHasSevenPagesInEveryLanguage) {
    // The language is set before the help and the labels are fetched, so both are in the same
    // language when they are compared further down.
    for (std::int32_t lang = 0; lang < 5; lang++) {
        Res::setCurrLangIndex(lang);
        String* help = Res::getStr(Str::str_HELP_TXT);
        ASSERT_NE(help, nullptr);
        std::string text = utf8(help);
        std::vector<std::string> pages;
        // The loop has no condition of its own and ends after the page that no form feed follows.
        // Six form feeds therefore give seven pages, and one at the very end of the text would add
        // an empty eighth.
        for (std::size_t from = 0;;) {
            std::size_t ff = text.find('\f', from);
            pages.push_back(text.substr(from, ff == std::string::npos ? std::string::npos : ff - from));
            if (ff == std::string::npos) break;
            from = ff + 1;
        }
        // Must stop the test on failure, as the checks below index pages up to 6.
        ASSERT_EQ(pages.size(), 7u) << lang;
        // The first and the last "%s" are at the same place when there is just one, but also when
        // there is none, since both searches then give npos. The next line rules that out and
        // wants it at the start of a row on the second page.
        EXPECT_EQ(text.find("%s"), text.rfind("%s")) << lang;
        EXPECT_NE(pages[1].find("\n%s"), std::string::npos) << lang;
        for (const char* key : {"F1, F2", "+, -", "M", "F11"}) EXPECT_NE(pages[2].find(key), std::string::npos) << key;
        EXPECT_NE(pages[3].find("parlomat "), std::string::npos) << lang;
        EXPECT_NE(pages[3].find("MP3"), std::string::npos) << lang;
        EXPECT_EQ(text.find("~/.local"), std::string::npos) << lang; // the folder in use, not a fixed one
        // Pages count from 0, so 4 is the fifth page. The labels are held by id and not as words,
        // so that one table serves all five languages.
        const struct {
            std::size_t page;
            std::int32_t* label;
        } labels[] = {
            {4, &Str::str_MI_MY_RECORDINGS}, {4, &Str::str_SK_PLAY},          {4, &Str::str_SK_DELETE},
            {4, &Str::str_REC_OPEN_FOLDER},  {4, &Str::str_REC_COPY_PATH},    {5, &Str::str_MI_LIVE},
            {5, &Str::str_SK_RECORDINGS},    {5, &Str::str_LIVE_HEAR_MYSELF}, {5, &Str::str_FX_HIGH_PITCH},
            {5, &Str::str_FX_LOW_PITCH},     {5, &Str::str_VOICE_PITCH},      {5, &Str::str_VOICE_NATURAL},
            {6, &Str::str_MI_LIVE},
        };
        // The label is looked up in the current language and searched for letter by letter in its
        // page. A change of capitals or of an accent in just one of the two is enough to fail.
        for (const auto& l : labels)
            EXPECT_NE(pages[l.page].find(utf8(Res::getStr(*l.label))), std::string::npos)
                << lang << ": page " << l.page << " lacks " << utf8(Res::getStr(*l.label));
        // The commands as the program takes them, the same in every language.
        for (const char* command : {"parlomat --effect NAME", "--next-effect", "--previous-effect", "--mute",
                                    "--unmute", "--toggle-mute", "--play-into-mic FILE", "--stop-playing"})
            EXPECT_NE(pages[6].find(command), std::string::npos) << lang << ": " << command;
    }
    // Spanish speaks to the user as "tú", as its other texts do.
    Res::setCurrLangIndex(2);
    // Fetched again, because the loop above ended with the Italian text.
    std::string es = utf8(Res::getStr(Str::str_HELP_TXT));
    // These are forms of the polite "usted". The search minds capitals, so it finds "Seleccione"
    // at the start of a sentence but not "seleccione" within one.
    for (const char* usted : {"Seleccione", "su voz", "Elija", "ha o\u00EDdo", "Grabe"})
        EXPECT_EQ(es.find(usted), std::string::npos) << usted;
}

// Unlike the language names, the application's name is stored with five entries, so one of them
// could come to differ. That is why each language is asked.
TEST_F(StrTest, AppNameIsTheSameInEveryLanguage) {
    for (std::int32_t lang = 0; lang < 5; lang++) {
        Res::setCurrLangIndex(lang);
        EXPECT_EQ(utf8(Res::getStr(Str::str_APP_NAME)), "Parlomat");
    }
}

TEST_F(StrTest, NonAsciiCharactersArriveAsSingleCodeUnits) {
    Res::setCurrLangIndex(3);
    String* s = Res::getStr(Str::str_FX_HIGH_PITCH); // "Voix aiguë"
    ASSERT_NE(s, nullptr);
    // Four letters, a space and five letters make 10. In UTF-8 the last letter takes two bytes, so
    // a text copied byte by byte would have a length of 11.
    EXPECT_EQ(s->GetLength(), 10);
    EXPECT_EQ(s->CharAt(9), u'\u00EB');
}

// Uses no fixture, because it has to look at the tables after they have been taken down, which a
// fixture does only when the test body is over.
TEST(StrLifecycle, FinaliserReleasesTheNameIds) {
    {
        // Res is named first, as in the fixture, because Str registers its texts there. The end of
        // this block takes both down again.
        ClassScope classes{"Res", "Str"};
        EXPECT_NE(Str::str_LangNameIds, nullptr);
    }
    // The array is gone, and the pointer to it must be null and not left pointing at freed memory.
    EXPECT_EQ(Str::str_LangNameIds, nullptr);
}

} // namespace
