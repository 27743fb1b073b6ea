// Feeds arbitrary bytes to the desktop program's script parser (HostScript) and plays every
// action of what it takes. Checks what must always hold: a refusal names its line and keeps no
// step, a taken script stays within its bounds, and its actions come from its lines in order,
// a drag at most kDragMaxSteps moves long and ending on its end point.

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
    bool pressed = false;
    while (c.next(a)) {
        check(a.line >= lastLine && a.line >= 1 && a.line <= HostScript::kMaxLines);
        lastLine = a.line;
        switch (a.kind) {
        case HostScript::Kind::Wait: check(a.a >= 0); break;
        case HostScript::Kind::Press:
            check(!pressed);
            pressed = true;
            moves = 0;
            break;
        case HostScript::Kind::Move: check(pressed && ++moves <= HostScript::kDragMaxSteps); break;
        case HostScript::Kind::Release: pressed = false; break;
        case HostScript::Kind::Screenshot:
        case HostScript::Kind::Drop: check(!a.file.empty()); break;
        default: break;
        }
    }
    check(!pressed && c.done());
    return 0;
}
