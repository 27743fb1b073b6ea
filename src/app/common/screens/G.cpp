/*
 * Holds what the screens share: the screen objects, painters, fonts, event lists, effects, paths
 * of the last take, and the settings kept in the application registry. static_ctor() builds the
 * objects from the tables below and static_dtor() deletes them, so Tf must be ready before the
 * first. The load functions check stored values before using them and the save functions write the
 * current ones. The natural voice setting also decides how the effect objects are built, so
 * changing it replaces some of them.
 */
#include "G.h"

#include <memory>

#include "AskDiscard.h"
#include "FirstLang.h"
#include "Fx.h"
#include "FxCatalogue.h"
#include "Header.h"
#include "KeepTake.h"
#include "Live.h"
#include "MyRecordings.h"
#include "Options.h"
#include "Osp/App/AppRegistry.h"
#include "Play.h"
#include "Playing.h"
#include "Record.h"
#include "Recording.h"
#include "Save.h"
#include "Scroller.h"
#include "SkBar.h"
#include "Splash.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "painters/PaImage.h"
#include "painters/PaStretcher.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "voice/WavStore.h"
#include "voice/WpMicPostProc.h"

using Osp::Base::String;

AppImage* G::scr = nullptr;
Bounds* G::scrB = nullptr;
State* G::stateSplash = nullptr;
State* G::stateFirstLang = nullptr;
State* G::stateOptions = nullptr;
State* G::stateRecord = nullptr;
State* G::stateRecording = nullptr;
State* G::statePlay = nullptr;
State* G::statePlaying = nullptr;
State* G::stateSave = nullptr;
State* G::stateAskDiscard = nullptr;
State* G::stateKeepTake = nullptr;
State* G::stateLive = nullptr;
State* G::stateMyRecordings = nullptr;
State* G::stateProcess = nullptr;
String* G::uriWavFolder = nullptr;
String* G::uriPartWavRecorded = nullptr;
String* G::uriPartWavProcessed = nullptr;
String* G::plmFolderUri = nullptr;
std::int32_t G::currFx = 0;
// -1 stands for no effect; setNaturalVoice() goes back to it when the effect last played is
// replaced.
std::int32_t G::lastPlayedFx = -1;
bool G::takeUnsaved = false;
Fx** G::fxs = nullptr;
WavProc* G::fxMicPostProc = nullptr;
String* G::EV_T_END_OF_MEDIA = nullptr;
String* G::EV_T_TIME_OUT = nullptr;
String** G::eventTypesAllStd = nullptr;
String** G::eventTypesRecording = nullptr;
String** G::eventTypesPlaying = nullptr;
String** G::eventTypesPlay = nullptr;
std::int32_t G::fntMedium = Res::Null;
std::int32_t G::fntSmall = Res::Null;
PaImage* G::piBg = nullptr;
PaImage* G::piMicLedFlash = nullptr;
PaImage* G::piMicOverlay = nullptr;
PaImage* G::piWheelsOverlay = nullptr;
PaImage* G::piButtonsPlay = nullptr;
PaImage* G::piButtonsRec = nullptr;
PaImage* G::piButtonsStop = nullptr;
PaImage* G::piArrowLeftWhite = nullptr;
PaImage* G::piArrowRightWhite = nullptr;
PaImage* G::piArrowRightBlack = nullptr;
PaImage* G::piWheels15 = nullptr;
PaImage* G::piWheels30 = nullptr;
PaImage* G::piWheels45 = nullptr;
PaImage* G::piWheels60 = nullptr;
PaImage* G::piWheels75 = nullptr;
PaStretcher* G::psFocusBar = nullptr;
PaStretcher* G::psSkBg = nullptr;
PaStretcher* G::psWndBg = nullptr;

namespace {

const char* const LANG_KEY = "lang";
const char* const VOLUME_KEY = "volume";
const char* const MUTED_KEY = "muted";
const char* const QUALITY_KEY = "quality";
const char* const MONITOR_LEVEL_KEY = "monitor_level";
const char* const NATURAL_VOICE_KEY = "natural_voice";

// The settings key of the amount of an effect that has one, else null.
const char* semitonesKey(std::int32_t fx) {
    return fx == FxTable::HIGH_PITCH  ? "high_pitch_semitones"
           : fx == FxTable::LOW_PITCH ? "low_pitch_semitones"
                                      : nullptr;
}

// Set() is tried first and Add() follows only when the key does not exist yet, so the first save
// of a setting creates it. Any other failure is dropped and the caller is not told.
void putSetting(const char* key, std::int32_t value) {
    Osp::App::AppRegistry* reg = Osp::App::AppRegistry::GetInstance();
    String text = String::FromInt(value);
    if (reg->Set(String(key), text) == Osp::App::E_KEY_NOT_FOUND) reg->Add(String(key), text);
}

// Points at the G field rather than at a painter, so that one table serves to create, load and
// delete the painters. A new picture needs its field and a row here, and nothing in static_ctor()
// or static_dtor().
struct ImageRow {
    PaImage** painter;
    const char* path;
    bool opaque;
};

const ImageRow IMAGES[] = {
    {&G::piBg, "/Res/background_0_0_240_320.png", true},
    {&G::piMicLedFlash, "/Res/mic_led_0_192_83_86.png", false},
    {&G::piMicOverlay, "/Res/mic_overlay_13_151_49_42.png", false},
    {&G::piWheelsOverlay, "/Res/wheels_overlay_175_179_57_14.png", false},
    {&G::piButtonsPlay, "/Res/play_154_212_35_23.png", false},
    {&G::piButtonsRec, "/Res/record_155_213_51_27.png", false},
    {&G::piButtonsStop, "/Res/stop_195_226_29_21.png", false},
    {&G::piArrowLeftWhite, "/Res/arrow_left_white.png", false},
    {&G::piArrowRightWhite, "/Res/arrow_right_white.png", false},
    {&G::piArrowRightBlack, "/Res/arrow_right_black.png", false},
    {&G::piWheels15, "/Res/wheels_15_176_179_64_32.png", false},
    {&G::piWheels30, "/Res/wheels_30_176_179_64_32.png", false},
    {&G::piWheels45, "/Res/wheels_45_176_179_64_32.png", false},
    {&G::piWheels60, "/Res/wheels_60_176_179_64_32.png", false},
    {&G::piWheels75, "/Res/wheels_75_176_179_64_32.png", false},
};

struct StretcherRow {
    PaStretcher** painter;
    const char* path;
};

const StretcherRow STRETCHERS[] = {
    {&G::psFocusBar, "/Res/focus_bar_x5y5.png"},
    {&G::psSkBg, "/Res/footer_bg_x0y15.png"},
    {&G::psWndBg, "/Res/menu_bg_x16y16.png"},
};

// Allocates with newArr() because the arrays are later released with deleteArrFunc(). Only the
// pointers are copied: the strings keep their owners and must outlive the use of the array.
String** keys(std::initializer_list<String*> list) {
    String** a = newArr<String*>(static_cast<std::int32_t>(list.size()));
    std::int32_t i = 0;
    for (String* k : list) a[i++] = k;
    return a;
}

// Takes the pointer by reference so that the G field itself becomes null; a field that is already
// null is fine.
void deleteState(State*& s) {
    delete s;
    s = nullptr;
}

// The caller owns the result. Folder and name are joined without a separator, so the folder must
// end in one: "/a/" and "PlmLastRec.wav" give "/a/PlmLastRec.wav". Without a folder the result is
// the bare name.
String* pathIn(String* name) {
    auto* p = new String(G::plmFolderUri != nullptr ? *G::plmFolderUri : String());
    if (name != nullptr) p->Append(*name);
    return p;
}

} // namespace

// The order matters: event strings before the lists that copy their pointers, and painters, fonts,
// effects and shared bars before the screens, whose constructors can then rely on them. Settings
// start at their defaults here; loadVoice() and the other load functions bring in the stored ones
// later.
void G::static_ctor() {
    naturalVoice = false;
    for (std::int32_t& n : semitones) n = 0;
    currFx = 0;
    lastPlayedFx = -1;
    takeUnsaved = false;
    uriWavFolder = nullptr;
    uriPartWavRecorded = nullptr;
    uriPartWavProcessed = nullptr;
    plmFolderUri = nullptr;
    fxs = nullptr;

    // These two must exist before the lists below are filled, or the recording and playing lists
    // would end in a null.
    EV_T_END_OF_MEDIA = new String("EndOfMedia");
    EV_T_TIME_OUT = new String("TimeOut");

    eventTypesAllStd = keys({Tf::EV_T_SYS_PAUSE, Tf::EV_T_SYS_RESUME, Tf::EV_T_SYS_DISPOSE, Tf::EV_T_KEY_PRESS,
                             Tf::EV_T_KEY_RELEASE, Tf::EV_T_POINTER_RELEASE, Tf::EV_T_UPDATE});
    eventTypesRecording = keys({Tf::EV_T_SYS_PAUSE, Tf::EV_T_SYS_RESUME, Tf::EV_T_SYS_DISPOSE, Tf::EV_T_KEY_PRESS,
                                Tf::EV_T_KEY_RELEASE, Tf::EV_T_POINTER_RELEASE, Tf::EV_T_UPDATE, EV_T_TIME_OUT});
    eventTypesPlaying = keys({Tf::EV_T_SYS_PAUSE, Tf::EV_T_SYS_RESUME, Tf::EV_T_SYS_DISPOSE, Tf::EV_T_KEY_PRESS,
                              Tf::EV_T_KEY_RELEASE, Tf::EV_T_POINTER_RELEASE, Tf::EV_T_UPDATE, EV_T_END_OF_MEDIA});
    // Of the four lists this one has the pointer drag, which FxPicker::onEvent() needs to move the
    // picture.
    eventTypesPlay = keys({Tf::EV_T_SYS_PAUSE, Tf::EV_T_SYS_RESUME, Tf::EV_T_SYS_DISPOSE, Tf::EV_T_KEY_PRESS,
                           Tf::EV_T_KEY_RELEASE, Tf::EV_T_POINTER_RELEASE, Tf::EV_T_UPDATE, Tf::EV_T_POINTER_DRAG});

    scr = Tf::getScreen();
    // Without a screen the bounds are empty rather than null, so code that reads scrB needs no
    // check.
    scrB = new Bounds(0, 0, scr != nullptr ? scr->w : 0, scr != nullptr ? scr->h : 0);

    for (const ImageRow& r : IMAGES) *r.painter = new PaImage();
    for (const StretcherRow& r : STRETCHERS) *r.painter = new PaStretcher();

    fntMedium = Res::addFont(new String("/Res/bmf15.bmf"));
    fntSmall = Res::addFont(new String("/Res/bmf13.bmf"));

    for (const ImageRow& r : IMAGES) (*r.painter)->set(r.path, true, r.opaque);
    for (const StretcherRow& r : STRETCHERS) (*r.painter)->set(r.path, true, false);

    fxs = newArr<Fx*>(FxCatalogue::COUNT);
    for (std::int32_t i = 0; i < FxCatalogue::COUNT; i++) {
        const FxCatalogue::Row* row = FxCatalogue::row(i);
        String pic(row->picture);
        // The loop stays inside the catalogue, so row is not null. The Fx takes the new effect,
        // while pic may die at the end of the turn because the path stays the caller's.
        // naturalVoice is still false here, so every effect starts without kept formants.
        fxs[i] = new Fx(*row->nameId, &pic, FxTable::createWavProc(row->index, offlineVoice(row->index)));
    }

    SkBar::init();
    Header::init();
    Scroller::init();

    stateSplash = new Splash();
    stateFirstLang = new FirstLang();
    stateOptions = new Options();
    stateRecord = new Record();
    stateRecording = new Recording();
    statePlay = new Play();
    statePlaying = new Playing();
    stateSave = new Save();
    stateAskDiscard = new AskDiscard();
    stateKeepTake = new KeepTake();
    stateLive = new Live();
    stateMyRecordings = new MyRecordings();
    // There is no fixed object for this one; replaceProcess() installs a job when one is needed.
    stateProcess = nullptr;

    fxMicPostProc = new WpMicPostProc();
}

void G::static_dtor() {
    // The quality belongs to one run of the application.
    fullQuality = false;
    // All three quality fields are reset together: a leftover forced or loaded value would make
    // startsFull() skip the registry in the next run.
    forcedQuality = -1;
    qualityLoaded = false;
    delete fxMicPostProc;
    fxMicPostProc = nullptr;
    // The screens go before the effects, painters and bounds they share, so none of them outlives
    // what it may still point to.
    deleteState(stateSplash);
    deleteState(stateFirstLang);
    deleteState(stateOptions);
    deleteState(stateRecord);
    deleteState(stateRecording);
    deleteState(statePlay);
    deleteState(statePlaying);
    deleteState(stateSave);
    deleteState(stateAskDiscard);
    deleteState(stateKeepTake);
    deleteState(stateLive);
    deleteState(stateMyRecordings);
    deleteState(stateProcess);
    if (fxs != nullptr) {
        // The elements are deleted one by one first, because deleteArrFunc() below releases the
        // array and its length is needed for this loop.
        for (std::int32_t i = 0; i < arrLen(fxs); i++) delete fxs[i];
        deleteArrFunc(fxs);
        fxs = nullptr;
    }
    for (const ImageRow& r : IMAGES) {
        delete *r.painter;
        *r.painter = nullptr;
    }
    for (const StretcherRow& r : STRETCHERS) {
        delete *r.painter;
        *r.painter = nullptr;
    }
    delete scrB;
    scrB = nullptr;
    // The screen came from Tf::getScreen() and is only borrowed, so the pointer is cleared without
    // a delete.
    scr = nullptr;
    deleteArrFunc(eventTypesAllStd);
    deleteArrFunc(eventTypesRecording);
    deleteArrFunc(eventTypesPlaying);
    deleteArrFunc(eventTypesPlay);
    eventTypesAllStd = eventTypesRecording = eventTypesPlaying = eventTypesPlay = nullptr;
    // Only the two event strings made by static_ctor() are deleted; the others in the lists belong
    // to Tf.
    delete EV_T_END_OF_MEDIA;
    delete EV_T_TIME_OUT;
    EV_T_END_OF_MEDIA = EV_T_TIME_OUT = nullptr;
    delete uriWavFolder;
    delete uriPartWavRecorded;
    delete uriPartWavProcessed;
    delete plmFolderUri;
    uriWavFolder = uriPartWavRecorded = uriPartWavProcessed = plmFolderUri = nullptr;
    fntMedium = fntSmall = Res::Null;
}

// Takes ownership of job and deletes the previous one at once, so no method of the old job may
// touch its members after this call. Null just removes the job. Passing the current job is not
// allowed, as it would be deleted and then kept.
void G::replaceProcess(State* job) {
    delete stateProcess;
    stateProcess = job;
}

// Deletes the old strings first, so it can be called again. The last two are bare file names,
// which pathIn() puts behind plmFolderUri and not behind uriWavFolder.
void G::setDirTones() {
    delete uriWavFolder;
    delete uriPartWavRecorded;
    delete uriPartWavProcessed;
    uriWavFolder = new String("/Home/Parlomat/");
    uriPartWavRecorded = new String("PlmLastRec.wav");
    uriPartWavProcessed = new String("PlmLastProc.wav");
}

String* G::getPlmFolderUri() { return plmFolderUri; }

void G::setPlmFolderUri(String* uri) {
    // The copy is made before the old string is deleted, so passing the pointer from
    // getPlmFolderUri() works. The caller keeps uri; null clears the folder, after which
    // loadLastRec() returns null.
    String* copy = uri != nullptr ? new String(*uri) : nullptr;
    delete plmFolderUri;
    plmFolderUri = copy;
}

String* G::newRecordedPath() { return pathIn(uriPartWavRecorded); }

String* G::newProcessedPath() { return pathIn(uriPartWavProcessed); }

bool G::fullQuality = false;
// -1 means nothing is forced; 0 and 1 force the reduced and the full quality.
std::int32_t G::forcedQuality = -1;

// Keeps the recording rate in step with the flag. Writing fullQuality alone would leave the
// recorder at the old rate.
void G::setFullQuality(bool full) {
    fullQuality = full;
    AudioDev::recRate = full ? FULL_RATE : AudioDev::REC_SAMPLE_RATE;
}

// Acts at once and also wins over the stored setting when loadQuality() runs later. The registry
// is not written here.
void G::forceQuality(bool full) {
    forcedQuality = full ? 1 : 0;
    setFullQuality(full);
}

bool G::qualityLoaded = false;

// Answers in order of precedence: the quality already loaded, then the forced one, then the stored
// one. With 1 stored and 0 forced, the answer before loading is false. A stored value other than 1
// counts as not full.
bool G::startsFull() {
    if (qualityLoaded) return fullQuality;
    if (forcedQuality >= 0) return forcedQuality == 1;
    int q = -1;
    Osp::App::AppRegistry::GetInstance()->Get(String(QUALITY_KEY), q);
    return q == 1;
}

void G::loadQuality() {
    // Must be cleared before startsFull() is asked, which would otherwise return the current flag
    // and ignore the forced and stored values.
    qualityLoaded = false;
    setFullQuality(startsFull());
    qualityLoaded = true;
}

void G::saveQuality() { putSetting(QUALITY_KEY, fullQuality ? 1 : 0); }

std::int32_t* G::loadLastRec(std::int32_t& rate) {
    if (getPlmFolderUri() == nullptr) return nullptr;
    std::unique_ptr<String> path(newRecordedPath());
    return WavStore::loadWav(*path, rate, fullQuality);
}

std::int32_t* G::loadLastRec8Khz() {
    if (getPlmFolderUri() == nullptr) return nullptr;
    std::unique_ptr<String> path(newRecordedPath());
    // Takes no quality flag, so this result does not depend on fullQuality, unlike that of
    // loadLastRec().
    return WavStore::loadWavTo8Khz(*path);
}

std::int32_t G::getCurrFx() { return currFx; }
void G::setCurrFx(std::int32_t index) { currFx = index; }
std::int32_t G::getLastPlayedFx() { return lastPlayedFx; }
void G::setLastPlayedFx(std::int32_t index) { lastPlayedFx = index; }

std::int32_t G::getSavedLang() {
    int lang = -1;
    Osp::Base::result r = Osp::App::AppRegistry::GetInstance()->Get(String(LANG_KEY), lang);
    if (r != Osp::Base::E_SUCCESS) return -1; // no such key, or a value that is no number
    // The range check keeps a stored index that fits no language from being used; the caller sees
    // -1, just as when nothing was saved.
    return lang >= 0 && lang < Res::LANG_COUNT ? lang : -1;
}

void G::saveCurrentLang() { putSetting(LANG_KEY, Res::getCurrLangIndex()); }

// Volume and mute are checked separately, so a bad value in one does not stop the other from
// loading. A rejected value leaves the AudioDev field as it was: a level between two steps is
// refused, and so is a mute value of 2.
void G::loadVolume() {
    Osp::App::AppRegistry* reg = Osp::App::AppRegistry::GetInstance();
    int v = -1;
    if (reg->Get(String(VOLUME_KEY), v) == Osp::Base::E_SUCCESS && v >= 0 && v <= AudioDev::VOLUME_MAX &&
        v % AudioDev::VOLUME_STEP == 0)
        AudioDev::volumeLevel = v;
    int m = -1;
    if (reg->Get(String(MUTED_KEY), m) == Osp::Base::E_SUCCESS && (m == 0 || m == 1)) AudioDev::muted = m == 1;
}

void G::saveVolume() {
    putSetting(VOLUME_KEY, AudioDev::volumeLevel);
    putSetting(MUTED_KEY, AudioDev::muted ? 1 : 0);
}

// Accepts only tens from 0 to 100: 70 is returned as it is, while 75, 110 or a missing key gives
// 100. saveMonitorLevel() does not check, so a level outside this grid would be stored but come
// back as 100.
std::int32_t G::loadMonitorLevel() {
    int v = -1;
    if (Osp::App::AppRegistry::GetInstance()->Get(String(MONITOR_LEVEL_KEY), v) == Osp::Base::E_SUCCESS && v >= 0 &&
        v <= 100 && v % 10 == 0)
        return v;
    return 100;
}

void G::saveMonitorLevel(std::int32_t level) { putSetting(MONITOR_LEVEL_KEY, level); }

bool G::naturalVoice = false;
std::int32_t G::semitones[FxTable::COUNT] = {};

void G::loadVoice() {
    Osp::App::AppRegistry* reg = Osp::App::AppRegistry::GetInstance();
    for (std::int32_t fx = 0; fx < FxTable::COUNT; fx++) {
        int n = 0;
        const char* key = semitonesKey(fx);
        FxVoice v;
        if (key != nullptr && reg->Get(String(key), n) == Osp::Base::E_SUCCESS) v.semitones = n;
        // An amount the table refuses for this effect becomes 0 in memory; the stored value stays
        // untouched. The entry is written on every turn, so nothing is left over from an earlier
        // load.
        semitones[fx] = FxTable::takes(fx, v) ? v.semitones : 0;
    }
    int on = 0;
    const bool natural = reg->Get(String(NATURAL_VOICE_KEY), on) == Osp::Base::E_SUCCESS && on == 1;
    if (natural != naturalVoice) {
        naturalVoice = !natural; // setNaturalVoice makes the effects anew only for a change
        setNaturalVoice(natural);
    }
}

std::int32_t G::getSemitones(std::int32_t fx) { return fx >= 0 && fx < FxTable::COUNT ? semitones[fx] : 0; }

bool G::setSemitones(std::int32_t fx, std::int32_t n) {
    FxVoice v;
    v.semitones = n;
    // The check comes before semitones[fx] is touched, so a refused call changes neither the array
    // nor the registry.
    if (!FxTable::takes(fx, v)) return false;
    if (semitones[fx] == n) return true;
    // No effect object is rebuilt here, because the amount is used by liveVoice() and not by
    // offlineVoice().
    semitones[fx] = n;
    if (semitonesKey(fx) != nullptr) putSetting(semitonesKey(fx), n);
    return true;
}

bool G::getNaturalVoice() { return naturalVoice; }

void G::setNaturalVoice(bool on) {
    if (on == naturalVoice) return;
    naturalVoice = on;
    putSetting(NATURAL_VOICE_KEY, on ? 1 : 0);
    // Before static_ctor() has built the effects, or after static_dtor(), only the flag and the
    // setting change.
    if (fxs == nullptr) return;
    for (std::int32_t fx = 0; fx < FxTable::COUNT && fx < arrLen(fxs); fx++) {
        if (!FxTable::hasNatural(fx)) continue;
        WavProc* made = FxTable::createWavProc(fx, offlineVoice(fx));
        // The old effect is deleted only once its replacement exists; if none could be made, it
        // stays in use. Nobody may hold on to a wavProc pointer across this call.
        if (made == nullptr) continue;
        delete fxs[fx]->wavProc;
        fxs[fx]->wavProc = made;
        // What was last played came from the effect just deleted, so it no longer counts as played
        // with the current one.
        if (lastPlayedFx == fx) lastPlayedFx = -1;
    }
}

// Leaves the semitones at the FxVoice default, so an amount set by the user does not reach the
// effects in fxs. Formants are kept only where the table has a natural variant, even with the
// setting on.
FxVoice G::offlineVoice(std::int32_t fx) {
    FxVoice v;
    v.keepFormants = naturalVoice && FxTable::hasNatural(fx);
    return v;
}

// Adds the user's amount to the offline choice: after setSemitones(fx, 3) succeeds, the live voice
// carries 3 while the object in fxs stays the same.
FxVoice G::liveVoice(std::int32_t fx) {
    FxVoice v = offlineVoice(fx);
    v.semitones = getSemitones(fx);
    return v;
}

bool G::takeAtRisk() {
    // The file is looked up last, so the file system is asked only when a take is marked unsaved
    // and a folder is set. The mark alone is not enough: with the recording gone there is nothing
    // to lose.
    return takeUnsaved && plmFolderUri != nullptr && FileOps::exists(plmFolderUri, uriPartWavRecorded);
}
