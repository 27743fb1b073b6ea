#include "HostScript.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <SDL_keyboard.h>

#include "screens/GameInterface.h"

namespace {

// Accepts the text only if the whole of it is a decimal number that fits 32 bits: "12px", "+5" and
// "3000000000" all fail. On failure v may be unset, so callers must not read it.
bool toInt(const std::string& s, std::int32_t& v) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, v);
    return r.ec == std::errc() && r.ptr == end;
}

// Each entry carries its own kind because the script's "key" step covers more than keys: "volup"
// becomes a Volume action with value 1, not a Key action.
struct KeyName {
    const char* name;
    HostScript::Kind kind;
    std::int32_t value;
};

const KeyName kKeys[] = {
    {"left", HostScript::Kind::Key, GameInterface::KEY_LEFT},
    {"right", HostScript::Kind::Key, GameInterface::KEY_RIGHT},
    {"up", HostScript::Kind::Key, GameInterface::KEY_UP},
    {"down", HostScript::Kind::Key, GameInterface::KEY_DOWN},
    {"select", HostScript::Kind::Key, GameInterface::KEY_MSK},
    {"lsk", HostScript::Kind::Key, GameInterface::KEY_LSK},
    {"rsk", HostScript::Kind::Key, GameInterface::KEY_RSK},
    {"volup", HostScript::Kind::Volume, 1},
    {"voldown", HostScript::Kind::Volume, -1},
    {"mute", HostScript::Kind::Mute, 0},
};

} // namespace

// When the file cannot be opened, parse is never reached and actions_ keeps what it held.
bool HostScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    if (!parse(in, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// All or nothing: the old list goes first, and a bad line also discards the actions of the good
// lines before it.
bool HostScript::parse(std::istream& in, std::string& error) {
    actions_.clear();
    std::string text;
    for (std::int32_t line = 1; std::getline(in, text); line++) {
        if (!parseLine(text, line, error)) {
            error = "line " + std::to_string(line) + ": " + error;
            actions_.clear();
            return false;
        }
    }
    return true;
}

// Blank and comment-only lines succeed without adding an action. Step names are case-sensitive.
bool HostScript::parseLine(const std::string& text, std::int32_t line, std::string& error) {
    std::istringstream words(text.substr(0, text.find('#')));
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    std::vector<std::int32_t> n;
    // Requires exactly count arguments, so "drag 1 2 3" is refused; on success n holds them in
    // order.
    auto numbers = [&](std::size_t count) {
        if (w.size() != count + 1) {
            error = cmd + " takes " + std::to_string(count) + (count == 1 ? " number" : " numbers");
            return false;
        }
        for (std::size_t i = 1; i < w.size(); i++) {
            std::int32_t v;
            if (!toInt(w[i], v)) {
                error = "not a whole number: " + w[i];
                return false;
            }
            n.push_back(v);
        }
        return true;
    };
    // Every action remembers its script line, so all those made from one drag share the same
    // number.
    auto add = [&](Kind k, std::int32_t a = 0, std::int32_t b = 0) { actions_.push_back(Action{k, a, b, {}, line}); };
    if (cmd == "wait") {
        if (!numbers(1)) return false;
        if (n[0] < 0) {
            error = "wait needs a time of 0 ms or more";
            return false;
        }
        add(Kind::Wait, n[0]);
    } else if (cmd == "tap") {
        if (!numbers(2)) return false;
        add(Kind::Press, n[0], n[1]);
        add(Kind::Release, n[0], n[1]);
    } else if (cmd == "down" || cmd == "move" || cmd == "up") {
        if (!numbers(2)) return false;
        add(cmd == "down" ? Kind::Press : cmd == "move" ? Kind::Move : Kind::Release, n[0], n[1]);
    } else if (cmd == "drag") {
        if (!numbers(4)) return false;
        // 64 bits, since the difference of two 32-bit coordinates can overflow 32.
        std::int64_t dx = std::int64_t{n[2]} - n[0], dy = std::int64_t{n[3]} - n[1];
        // The longer axis sets the number of moves; at least 1 keeps the division below valid when
        // start and end coincide.
        std::int64_t steps =
            std::clamp<std::int64_t>(std::max(std::abs(dx), std::abs(dy)) / kDragStepPx, 1, kDragMaxSteps);
        add(Kind::Press, n[0], n[1]);
        for (std::int64_t i = 1; i <= steps; i++) {
            add(Kind::Wait, kDragStepMs);
            // Computed from the start each time, so rounding does not add up and the last move
            // lands exactly on the end: x from 10 to 20 in 4 steps gives 12, 15, 17, 20.
            add(Kind::Move, static_cast<std::int32_t>(n[0] + dx * i / steps),
                static_cast<std::int32_t>(n[1] + dy * i / steps));
        }
        add(Kind::Release, n[2], n[3]);
    } else if (cmd == "key") {
        if (w.size() != 2) {
            error = "key takes one name";
            return false;
        }
        auto k = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyName& kn) { return w[1] == kn.name; });
        if (k == std::end(kKeys)) {
            // The names are written out by hand here; a new entry in kKeys must be added to this
            // text too.
            error = "unknown key " + w[1] + " (left, right, up, down, select, lsk, rsk, volup, voldown, mute)";
            return false;
        }
        add(k->kind, k->value);
    } else if (cmd == "press") {
        // Takes the rest of the line instead of w[1], because SDL key names may contain spaces:
        // "press Left Shift" would otherwise yield "Left", a different key.
        std::string name = text.substr(0, text.find('#'));
        name = name.substr(name.find("press") + 5);
        name.erase(0, name.find_first_not_of(" \t"));
        // The \r goes too, so that scripts with Windows line ends match. For an all-blank name
        // npos + 1 wraps to 0 and the string stays empty.
        name.erase(name.find_last_not_of(" \t\r") + 1);
        SDL_Keycode k = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
        if (k == SDLK_UNKNOWN) {
            error = "unknown desktop key " + (name.empty() ? std::string("(none)") : name) +
                    " (SDL's names: F11, Escape...)";
            return false;
        }
        add(Kind::DesktopKey, static_cast<std::int32_t>(k));
    } else if (cmd == "screenshot" || cmd == "drop" || cmd == "window") {
        if (w.size() != 2) {
            error = cmd + " takes one file name";
            return false;
        }
        // The argument is a single word, so a name with spaces is refused by the count above.
        add(cmd == "drop" ? Kind::Drop : cmd == "window" ? Kind::Window : Kind::Screenshot);
        actions_.back().file = w[1];
    } else if (cmd == "background" || cmd == "foreground" || cmd == "minimize" || cmd == "restore" || cmd == "quit") {
        if (w.size() != 1) {
            error = cmd + " takes nothing";
            return false;
        }
        add(cmd == "background"   ? Kind::Background
            : cmd == "foreground" ? Kind::Foreground
            : cmd == "minimize"   ? Kind::Minimize
            : cmd == "restore"    ? Kind::Restore
                                  : Kind::Quit);
    } else {
        error = "unknown step " + cmd;
        return false;
    }
    return true;
}
