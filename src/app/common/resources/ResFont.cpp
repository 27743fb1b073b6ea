/*
 * Loads a font from its path at the first get and keeps it until free or the destructor deletes
 * it, reporting load problems to ResReport.
 */
#include "ResFont.h"

#include <string>

#include "ResReport.h"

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
        std::string problem;
        font = BitMapFont::createFrom(in, &problem);
        // An unopened stream is tested first, so its own reason is reported in place of the
        // reader's problem. The test must come before the stream is closed.
        if (path && !in->isOpen())
            ResReport::loadFailed(*path, "font", ResReport::whyUnopened(*path));
        else if (path && !problem.empty())
            ResReport::loadFailed(*path, "font", problem);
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
