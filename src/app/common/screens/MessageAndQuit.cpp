/*
 * Turns a numeric error code into a screen with an OK key and an English line on standard error. A
 * table gives each code a heading, a list of text pieces and whether it ends the application; the
 * constructor walks that list once, building the window's text and the English text side by side.
 * The show functions put the new screen at the head of the made list and then make it current.
 * onEnter prints and paints it, and onEvent waits for OK, which either ends the application or
 * moves on to another screen. Screens left behind stay allocated until static_dtor walks the list.
 */
#include "MessageAndQuit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "AskDiscard.h"
#include "G.h"
#include "GameInterface.h"
#include "Message.h"
#include "Osp/Io/FileRoots.h"
#include "Osp/Io/IoReason.h"
#include "Osp/Io/SafeFile.h"
#include "SkBar.h"
#include "events/Tf.h"
#include "painters/PaStretcher.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

// Newest screen first, the rest linked through older. A screen is still running its own onEvent
// when it switches away, so it is not deleted there.
MessageAndQuit* MessageAndQuit::made = nullptr;
bool MessageAndQuit::fatalShown = false;

namespace {

// A piece of a message: a text of the table, or (null) the application folder's path (the
// file's, for an error about one file), or (&kCause) the cause of a file's failure.
using Piece = const std::int32_t*;
// Only the address counts: pieces are compared with &kCause before they are dereferenced, so the
// value 0 is not looked up as a string id.
const std::int32_t kCause = 0;

struct Kind {
    Piece title; // null: no heading
    std::vector<Piece> text;
    // When true, the constructor appends the quit notice itself, so the table rows do not list it.
    bool ends;
};

// The order of the pieces is their order in the window. An unknown code takes the default row: the
// general error title as the text, no heading, and the application goes on.
Kind kindOf(std::int32_t code) {
    using M = MessageAndQuit;
    switch (code) {
    case M::LOW_HEAP: return {&Str::str_DLG_TITLE_LOW_MEM, {&Str::str_ERROR_HEAP_TOO_LOW_TXT}, true};
    case M::LOW_MEMORY: return {&Str::str_DLG_TITLE_LOW_MEM, {&Str::str_LOW_MEM_TXT}, false};
    case M::FILE_ERROR: return {nullptr, {&Str::str_ERROR_FILE_IO_TXT}, false};
    case M::NO_STORAGE: return {nullptr, {&Str::str_ERROR_DEV_NOT_SUPPORTED_TXT}, true};
    // The empty list still gives a text, because the quit notice is added to a code that ends.
    case M::NO_MEMORY_CARD: return {&Str::str_DLG_TITLE_NO_MEM_CARD, {}, true};
    case M::NO_AUDIO_DEVICE: return {nullptr, {&Str::str_ERROR_AUDIO_NO_ACCESS_TXT}, false};
    case M::FOLDER_NOT_CREATED: return {nullptr, {&Str::str_ERROR_FOLDER_NOT_CREATED_TXT, nullptr}, true};
    case M::FOLDER_FULL:
        return {&Str::str_DLG_TITLE_DISK_FULL,
                {&Str::str_ERROR_FOLDER_FULL_TXT, nullptr, &Str::str_FREE_SPACE_AND_RETRY_TXT},
                false};
    case M::RECORDING_CUT:
        return {&Str::str_DLG_TITLE_DISK_FULL,
                {&Str::str_ERROR_FOLDER_FULL_TXT, nullptr, &Str::str_REC_KEPT_UP_TO_FULL_TXT},
                false};
    case M::RECORDING_LOST:
        return {&Str::str_DLG_TITLE_DISK_FULL,
                {&Str::str_ERROR_FOLDER_FULL_TXT, nullptr, &Str::str_REC_NOT_WRITTEN_TXT,
                 &Str::str_FREE_SPACE_AND_RETRY_TXT},
                false};
    case M::NO_SOUND_SYSTEM: return {nullptr, {&Str::str_NO_SOUND_DEVICE_TXT}, false};
    case M::REC_FILE_FAILED: return {nullptr, {&Str::str_ERROR_REC_FILE_TXT, nullptr, &kCause}, false};
    case M::FILE_WRITE_FAILED: return {nullptr, {&Str::str_ERROR_FILE_WRITE_TXT, nullptr, &kCause}, false};
    case M::REC_WRITE_FAILED:
        return {nullptr, {&Str::str_ERROR_FILE_WRITE_TXT, nullptr, &kCause, &Str::str_REC_NOT_WRITTEN_TXT}, false};
    default: return {nullptr, {&Str::str_DLG_TITLE_ERROR}, false};
    }
}

// The application folder's real path (as it would be, when the data folder itself cannot be
// made).
std::string folderPath() {
    std::string native;
    std::string app = G::uriWavFolder != nullptr ? G::uriWavFolder->ToUtf8() : "/Home/Parlomat/";
    // When the path cannot be translated, the five characters "/Home" give way to the wanted home
    // root: of "/Home/Parlomat/" the part "/Parlomat/" is kept.
    if (!Osp::Io::FileRoots::toNativePath(Osp::Base::String(app.c_str()), native))
        native = Osp::Io::FileRoots::wantedHomeRoot() + app.substr(5);
    // The size test keeps a lone "/" from becoming an empty path.
    if (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

} // namespace

bool MessageAndQuit::ends(std::int32_t c) { return kindOf(c).ends; }

namespace {

// The field of a cause's text id (for its English text).
const std::int32_t* causeId(std::int32_t id) {
    // Str::englishText is given the address of a field, while causeOf and causeOfReason return its
    // value, so the field is found again by comparing values.
    for (const std::int32_t* f : {&Str::str_CAUSE_NOT_WRITABLE, &Str::str_CAUSE_DISK_FULL, &Str::str_CAUSE_NOT_A_FOLDER,
                                  &Str::str_CAUSE_FOLDER_IN_THE_WAY, &Str::str_CAUSE_NOT_A_FILE, &Str::str_CAUSE_OTHER})
        if (*f == id) return f;
    return nullptr;
}

} // namespace

// Several errno values share one text; 0 and values not listed give the general cause.
std::int32_t MessageAndQuit::causeOf(int e) {
    switch (e) {
    case EROFS:
    case EACCES:
    case EPERM: return Str::str_CAUSE_NOT_WRITABLE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Str::str_CAUSE_DISK_FULL;
    case EISDIR: return Str::str_CAUSE_FOLDER_IN_THE_WAY;
    case ENOTDIR: return Str::str_CAUSE_NOT_A_FOLDER;
    case EEXIST:
    case ELOOP:
    case EINVAL: return Str::str_CAUSE_NOT_A_FILE;
    default: return Str::str_CAUSE_OTHER;
    }
}

// The whole reason has to equal IoReason's words for ENOSPC; with anything added it no longer
// counts as a full disk.
bool MessageAndQuit::isDiskFull(const std::string& reason) { return reason == Osp::Io::IoReason::ofWrite(ENOSPC); }

// Whole reasons are compared first, then openings: rfind(text, 0) == 0 tests position 0 only, so
// "it is a link, not a file" matches "it is a link". These words have to stay in step with the
// writers' reasons, or a reason drops to the general cause.
std::int32_t MessageAndQuit::causeOfReason(const std::string& reason) {
    if (isDiskFull(reason)) return Str::str_CAUSE_DISK_FULL;
    for (int e : {EACCES, EROFS})
        if (reason == Osp::Io::IoReason::ofWrite(e)) return Str::str_CAUSE_NOT_WRITABLE;
    if (reason.rfind("it is a folder", 0) == 0) return Str::str_CAUSE_FOLDER_IN_THE_WAY;
    if (reason.rfind("it is a link", 0) == 0 || reason.rfind("it is not a regular file", 0) == 0 ||
        reason.rfind("it leads out of", 0) == 0)
        return Str::str_CAUSE_NOT_A_FILE;
    return Str::str_CAUSE_OTHER;
}

MessageAndQuit::MessageAndQuit(std::int32_t c, State* a, const std::string& filePath, int errorNumber,
                               const std::string& reason)
    : code(c), title(Res::Null), text(Res::Null), after(a), root(nullptr), older(nullptr) {
    Kind k = kindOf(c);
    std::vector<Piece> pieces = k.text;
    // A cause given to a message without a place for it follows the path.
    if ((errorNumber != 0 || !reason.empty()) && std::find(pieces.begin(), pieces.end(), &kCause) == pieces.end()) {
        auto path = std::find(pieces.begin(), pieces.end(), nullptr);
        // Right after the path, or last when there is no path. FOLDER_NOT_CREATED with EACCES
        // grows from text, path to text, path, cause, and the quit notice below makes it four
        // pieces.
        pieces.insert(path == pieces.end() ? path : path + 1, &kCause);
    }
    // The end of the application is announced; a message without a text of its own says only that.
    if (k.ends) pieces.push_back(&Str::str_ERROR_APPLICATION_WILL_QUIT_TXT);
    std::string folder = filePath.empty() ? folderPath() : filePath;
    auto* s = new Osp::Base::String();
    for (std::size_t i = 0; i < pieces.size(); i++) {
        // Pieces are parted by a line feed in the window and by a space in the English text.
        if (i > 0) {
            s->Append(u'\n');
            englishText += ' ';
        }
        // Null and &kCause are both sorted out before the last branch, which dereferences the
        // piece as a string id.
        if (pieces[i] == nullptr) {
            // The window gets the wrapped path, standard error the plain one.
            Osp::Base::String* shown = Message::pathText(folder, G::fntSmall);
            s->Append(*shown);
            delete shown;
            englishText += folder;
            // The path ends its sentence.
            if (i + 1 < pieces.size()) {
                s->Append(u'.');
                englishText += '.';
            }
        } else if (pieces[i] == &kCause) {
            // A reason in words wins over errorNumber. With neither, a code whose row has a cause
            // shows the general one, from causeOf(0).
            const std::int32_t cause = reason.empty() ? causeOf(errorNumber) : causeOfReason(reason);
            Osp::Base::String* t = Res::getStr(cause);
            if (t != nullptr) s->Append(*t);
            // Standard error has the system's own words too.
            std::string sys = reason.empty() ? Osp::Io::IoReason::ofWrite(errorNumber) : reason;
            // The cast is needed because toupper is undefined for negative char values, which
            // bytes above 127 can be.
            if (!sys.empty()) sys[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sys[0])));
            const char* e = Str::englishText(causeId(cause));
            englishText += e != nullptr ? e : "";
            // The writer's own words, or the system's where no cause of ours fits.
            if (!reason.empty() || cause == Str::str_CAUSE_OTHER) englishText += " (" + sys + ".)";
        } else {
            Osp::Base::String* t = Res::getStr(*pieces[i]);
            if (t != nullptr) s->Append(*t);
            const char* e = Str::englishText(pieces[i]);
            englishText += e != nullptr ? e : "";
        }
    }
    text = Res::addStr(s);
    if (k.title != nullptr) {
        // The heading goes to the window separately in onEnter, but opens the line for standard
        // error.
        title = *k.title;
        const char* e = Str::englishText(k.title);
        englishText = std::string(e != nullptr ? e : "") + ": " + englishText;
    }
}

MessageAndQuit::~MessageAndQuit() = default;

Osp::Base::String** MessageAndQuit::getSubscriptions() { return G::eventTypesAllStd; }

Painter* MessageAndQuit::getRoot() { return root; }

void MessageAndQuit::onEnter() {
    // Set on showing, not on OK, so it holds even when the application ends before the key is
    // pressed.
    if (ends(code)) fatalShown = true;
    std::fprintf(stderr, "parlomat: %s\n", englishText.c_str());
    std::int32_t barH = Bounds::getHeight(G::psSkBg);
    // Half-opaque black over what is already on the back buffer; the soft-key bar's height is left
    // out, and the bar is painted afresh below.
    G::scr->blend(0x80000000u, 0, 0, G::scrB->w, G::scrB->h - barH);
    SkBar::setStr(Res::Null, Str::str_SK_OK, Res::Null);
    SkBar::paint(true);
    if (title != Res::Null) {
        Message::setText(title, G::fntMedium, text, G::fntSmall);
    } else {
        Message::setText(text, G::fntSmall);
    }
    Message::paint();
    Tf::flush();
}

void MessageAndQuit::onEvent(Event* ev) {
    // Any other result leaves the screen as it is, without a repaint.
    if (SkBar::update(ev, true) != Str::str_SK_OK) return;
    if (ends(code)) {
        GameInterface::Active = false;
        Tf::dispose();
    } else {
        State::setState(after != nullptr ? after : G::stateOptions, true, true);
    }
}

void MessageAndQuit::showFile(std::int32_t c, const std::string& nativePath, int errorNumber, State* a) {
    auto* m = new MessageAndQuit(c, a, nativePath, errorNumber);
    // Linked in before the switch, so static_dtor will find the screen from the moment it can be
    // current.
    m->older = made;
    made = m;
    State::setState(m, true, true);
}

void MessageAndQuit::showFileReason(std::int32_t c, const std::string& nativePath, const std::string& reason,
                                    State* a) {
    auto* m =
        new MessageAndQuit(c, a, nativePath, 0, reason.empty() ? std::string("the file could not be written") : reason);
    m->older = made;
    made = m;
    State::setState(m, true, true);
}

void MessageAndQuit::show(std::int32_t c, State* a) {
    auto* m = new MessageAndQuit(c, a);
    m->older = made;
    made = m;
    State::setState(m, true, true);
}

void MessageAndQuit::static_dtor() {
    while (made != nullptr) {
        // Read before the delete, since the link is stored in the screen being destroyed.
        MessageAndQuit* o = made->older;
        // Keeps State from pointing at a destroyed screen.
        if (State::currState == made) State::currState = nullptr;
        delete made;
        made = o;
    }
}

bool MessageAndQuit::onQuitRequest() {
    // With no take at risk, or an error that ends the application anyway, nothing is asked.
    if (!G::takeAtRisk() || ends(code)) return true;
    return AskDiscard::askBeforeQuit(after);
}
