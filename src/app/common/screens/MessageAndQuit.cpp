#include "MessageAndQuit.h"

#include <cstdio>
#include <vector>

#include "AskDiscard.h"
#include "G.h"
#include "GameInterface.h"
#include "Message.h"
#include "Osp/Io/FileRoots.h"
#include "SkBar.h"
#include "events/Tf.h"
#include "painters/PaStretcher.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

MessageAndQuit* MessageAndQuit::made = nullptr;

namespace {

// A piece of a message: a text of the table, or (null) the application folder's path.
using Piece = const std::int32_t*;

struct Kind {
    Piece title; // null: no heading
    std::vector<Piece> text;
    bool ends;
};

Kind kindOf(std::int32_t code) {
    using M = MessageAndQuit;
    switch (code) {
    case M::LOW_HEAP: return {&Str::str_DLG_TITLE_LOW_MEM, {&Str::str_ERROR_HEAP_TOO_LOW_TXT}, true};
    case M::LOW_MEMORY: return {&Str::str_DLG_TITLE_LOW_MEM, {&Str::str_LOW_MEM_TXT}, false};
    case M::FILE_ERROR: return {nullptr, {&Str::str_ERROR_FILE_IO_TXT}, false};
    case M::NO_STORAGE: return {nullptr, {&Str::str_ERROR_DEV_NOT_SUPPORTED_TXT}, true};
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
    default: return {nullptr, {&Str::str_DLG_TITLE_ERROR}, false};
    }
}

// The application folder's real path (as it would be, when the data folder itself cannot be
// made).
std::string folderPath() {
    std::string native;
    std::string app = G::uriWavFolder != nullptr ? G::uriWavFolder->ToUtf8() : "/Home/Parlomat/";
    if (!Osp::Io::FileRoots::toNativePath(Osp::Base::String(app.c_str()), native))
        native = Osp::Io::FileRoots::wantedHomeRoot() + app.substr(5);
    if (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

} // namespace

bool MessageAndQuit::ends(std::int32_t c) { return kindOf(c).ends; }

MessageAndQuit::MessageAndQuit(std::int32_t c, State* a)
    : code(c), title(Res::Null), text(Res::Null), after(a), root(nullptr), older(nullptr) {
    Kind k = kindOf(c);
    std::vector<Piece> pieces = k.text;
    // The end of the application is announced; a message without a text of its own says only that.
    if (k.ends) pieces.push_back(&Str::str_ERROR_APPLICATION_WILL_QUIT_TXT);
    std::string folder = folderPath();
    auto* s = new Osp::Base::String();
    for (std::size_t i = 0; i < pieces.size(); i++) {
        if (i > 0) {
            s->Append(u'\n');
            englishText += ' ';
        }
        if (pieces[i] == nullptr) {
            Osp::Base::String* shown = Message::pathText(folder, G::fntSmall);
            s->Append(*shown);
            delete shown;
            englishText += folder;
        } else {
            Osp::Base::String* t = Res::getStr(*pieces[i]);
            if (t != nullptr) s->Append(*t);
            const char* e = Str::englishText(pieces[i]);
            englishText += e != nullptr ? e : "";
        }
    }
    text = Res::addStr(s);
    if (k.title != nullptr) {
        title = *k.title;
        const char* e = Str::englishText(k.title);
        englishText = std::string(e != nullptr ? e : "") + ": " + englishText;
    }
}

MessageAndQuit::~MessageAndQuit() = default;

Osp::Base::String** MessageAndQuit::getSubscriptions() { return G::eventTypesAllStd; }

Painter* MessageAndQuit::getRoot() { return root; }

void MessageAndQuit::onEnter() {
    std::fprintf(stderr, "parlomat: %s\n", englishText.c_str());
    std::int32_t barH = Bounds::getHeight(G::psSkBg);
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
    if (SkBar::update(ev, true) != Str::str_SK_OK) return;
    if (ends(code)) {
        GameInterface::Active = false;
        Tf::dispose();
    } else {
        State::setState(after != nullptr ? after : G::stateOptions, true, true);
    }
}

void MessageAndQuit::show(std::int32_t c, State* a) {
    auto* m = new MessageAndQuit(c, a);
    m->older = made;
    made = m;
    State::setState(m, true, true);
}

void MessageAndQuit::static_dtor() {
    while (made != nullptr) {
        MessageAndQuit* o = made->older;
        if (State::currState == made) State::currState = nullptr;
        delete made;
        made = o;
    }
}

bool MessageAndQuit::onQuitRequest() {
    if (!G::takeAtRisk() || ends(code)) return true;
    return AskDiscard::askBeforeQuit(after);
}
