#pragma once
// The resource files that could not be loaded (a picture that is missing or damaged, a font that
// cannot be read), each said once per file: a sentence waits here until the host takes it and
// shows it (the application itself prints nothing; the report sink, when one is set, hears it
// too). Without it a missing picture would simply
// not be drawn and a damaged font would draw boxes, with no word of why.

#include <string>
#include <vector>

#include "Osp/Base/String.h"

class ResReport {
public:
    // Notes that the resource file at virtualPath could not be loaded: kind names what it is
    // ("picture", "font"), why is the end of the sentence ("there is no such file"; a whole
    // sentence is taken in, its first letter lowered and its full stop dropped). A file noted
    // before is not noted again.
    static void loadFailed(const Osp::Base::String& virtualPath, const char* kind, const std::string& why);
    // The sentences noted since the last call, oldest first, each
    // "cannot load the KIND VIRTUAL (NATIVE): WHY" (the native path when there is one).
    static std::vector<std::string> take();
    // Why the resource file at virtualPath cannot be opened, as the end of a sentence, from
    // the file system ("there is no such file", "the resource folder is not found", ...).
    static std::string whyUnopened(const Osp::Base::String& virtualPath);
    // Forgets every note (the registry's start-up and shut-down).
    static void clear();
};
