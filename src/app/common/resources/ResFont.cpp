#include "ResFont.h"

#include "events/MIDlet.h"
#include "fmk/FileInputStream.h"
#include "fonts/BitMapFont.h"

ResFont::ResFont(Osp::Base::String* path_) : path(path_), font(nullptr) {}

ResFont::~ResFont() {
    delete font;
    font = nullptr;
    delete path;
    path = nullptr;
}

GnoObject* ResFont::get() {
    if (!font) {
        FileInputStream* in = MIDlet::getResourceAsStream(path);
        font = BitMapFont::createFrom(in);
        in->close();
        delete in;
    }
    return font;
}

void ResFont::free() {
    delete font;
    font = nullptr;
}

std::int32_t ResFont::getType() { return TYPE_FONT; }
