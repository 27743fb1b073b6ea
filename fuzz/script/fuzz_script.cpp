// Feeds arbitrary bytes to the desktop program's script parser (HostScript) and plays every
// action of what it takes. Checks what must always hold: a refusal names its line and keeps no
// step, a taken script stays within its bounds, and its actions come from its lines in order,
// a drag line at most kDragMaxSteps moves long.

#include <cstdint>
#include <sstream>
#include <string>

#include "HostScript.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    HostScript s;
    std::string error;
    if (!s.parse(in, error)) {
        check(error.rfind("line ", 0) == 0);
        check(s.empty());
        HostScript::Cursor c(&s);
        check(c.done());
        return 0;
    }
    check(error.empty());
    check(s.size() <= static_cast<std::size_t>(HostScript::kMaxLines));
    HostScript::Cursor c(&s);
    HostScript::Action a;
    std::int32_t lastLine = 0, moves = 0;
    while (c.next(a)) {
        check(a.line >= lastLine && a.line >= 1 && a.line <= HostScript::kMaxLines);
        if (a.line != lastLine) moves = 0;
        lastLine = a.line;
        switch (a.kind) {
        case HostScript::Kind::Wait: check(a.a >= 0); break;
        // A drag line makes at most kDragMaxSteps moves (the raw down, move and up steps need
        // not come in pairs).
        case HostScript::Kind::Move: check(++moves <= HostScript::kDragMaxSteps); break;
        case HostScript::Kind::Screenshot:
        case HostScript::Kind::Drop:
        case HostScript::Kind::Window: check(!a.file.empty()); break;
        default: break;
        }
    }
    check(c.done());
    return 0;
}
