#include "MessageAndQuit.h"

#include "G.h"
#include "GameInterface.h"
#include "Message.h"
#include "SkBar.h"
#include "events/Tf.h"
#include "painters/PaStretcher.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "resources/Res.h"
#include "resources/Str.h"

MessageAndQuit* MessageAndQuit::made = nullptr;

namespace {

// A new string: the text of id, a line feed and the will-quit text, in the current language.
std::int32_t withQuit(std::int32_t id) {
    Osp::Base::String* a = Res::getStr(id);
    Osp::Base::String* b = Res::getStr(Str::str_ERROR_APPLICATION_WILL_QUIT_TXT);
    auto* s = new Osp::Base::String(a != nullptr ? *a : Osp::Base::String());
    s->Append(u'\n');
    if (b != nullptr) s->Append(*b);
    return Res::addStr(s);
}

} // namespace

MessageAndQuit::MessageAndQuit(std::int32_t c)
    : code(c), title(Res::Null), text(Res::Null), root(nullptr), older(nullptr) {
    switch (c) {
    case 1:
        title = Str::str_DLG_TITLE_LOW_MEM;
        text = withQuit(Str::str_ERROR_HEAP_TOO_LOW_TXT);
        break;
    case 2:
        title = Str::str_DLG_TITLE_LOW_MEM;
        text = withQuit(Str::str_LOW_MEM_TXT);
        break;
    case 3: text = withQuit(Str::str_ERROR_FILE_IO_TXT); break;
    case 4: text = withQuit(Str::str_ERROR_DEV_NOT_SUPPORTED_TXT); break;
    case 5:
        title = Str::str_DLG_TITLE_NO_MEM_CARD;
        text = Str::str_ERROR_APPLICATION_WILL_QUIT_TXT;
        break;
    case 6:
        title = Str::str_ERROR_AUDIO_NO_ACCESS_TXT;
        text = Str::str_ERROR_APPLICATION_WILL_QUIT_TXT;
        break;
    default: text = Str::str_DLG_TITLE_ERROR; break;
    }
}

MessageAndQuit::~MessageAndQuit() = default;

Osp::Base::String** MessageAndQuit::getSubscriptions() { return G::eventTypesAllStd; }

Painter* MessageAndQuit::getRoot() { return root; }

void MessageAndQuit::onEnter() {
    std::int32_t barH = Bounds::getHeight(G::psSkBg);
    G::scr->blend(0x80000000u, 0, 0, G::scrB->w, G::scrB->h - barH);
    SkBar::setStr(Res::Null, Str::str_SK_OK, Res::Null);
    SkBar::paint(true);
    if (title != Res::Null && text != Res::Null) {
        Message::setText(title, G::fntMedium, text, G::fntSmall);
    } else {
        Message::setText(text, G::fntSmall);
    }
    Message::paint();
    Tf::flush();
}

void MessageAndQuit::onEvent(Event* ev) {
    if (SkBar::update(ev, true) == Str::str_SK_OK) {
        GameInterface::Active = false;
        Tf::dispose();
    }
}

void MessageAndQuit::show(std::int32_t c) {
    auto* m = new MessageAndQuit(c);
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
