/*
 * Reads a script of timed input, one step per line, and plays it back as single actions. load()
 * opens the file and hands the stream to parse(), which lets parseLine() turn each line into a
 * Step; the first bad line discards the whole script. A Cursor then walks the steps and expands
 * them as it goes, a tap into two actions and a drag into several, so the script stays compact and
 * unchanged while it plays. Cursors point into the script, which has to outlive them.
 */
#include "HostScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL_keyboard.h>

#include "screens/GameInterface.h"

namespace {

// The whole word has to be the number: 12ms stops at the m and fails, as do an empty word, a
// leading + and a value beyond 32 bits. A minus sign is accepted, so callers check the range.
bool toInt(const std::string& s, std::int32_t& v) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, v);
    return r.ec == std::errc() && r.ptr == end;
}

// One name the key step accepts, with the kind of action it makes and the value that becomes its
// first number. The error text in parseLine() lists the same names by hand.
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

// Reads one line (without its end) of at most max characters; false at the end of the input.
// tooLong tells that the line goes on beyond max (the rest is not read).
bool readLine(std::istream& in, std::string& text, std::size_t max, bool& tooLong) {
    // The line end is tested before the length, so a line of exactly max characters passes. After
    // tooLong the stream stands in mid-line, and the caller has to stop reading.
    text.clear();
    tooLong = false;
    std::istream::int_type c;
    bool any = false;
    while ((c = in.get()) != std::istream::traits_type::eof()) {
        any = true;
        if (c == '\n') return true;
        if (text.size() == max) {
            tooLong = true;
            return true;
        }
        text.push_back(static_cast<char>(c));
    }
    return any;
}

// The words of a line before its comment, split at spaces and tabs (and a carriage return).
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> w;
    // A # starts the comment even inside a word: drop a#b.wav names the file a. Without one,
    // find() gives npos and min() takes the whole text.
    std::size_t end = std::min(text.find('#'), text.size());
    for (std::size_t at = 0; at < end;) {
        while (at < end && std::isspace(static_cast<unsigned char>(text[at]))) at++;
        std::size_t from = at;
        while (at < end && !std::isspace(static_cast<unsigned char>(text[at]))) at++;
        if (at > from) w.push_back(text.substr(from, at - from));
    }
    return w;
}

} // namespace

// Other UTF-8 text passes unchanged. ESC comes out as \x1b, and the pair C2 85 as \xc2\x85. A
// backslash is not escaped itself, so the result is for showing and cannot be turned back.
std::string HostScript::escaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C0 controls, DEL, and C1 controls in their UTF-8 form (0xC2 0x80..0x9F).
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c >= 0x20 && c != 0x7F && !c1) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const int n = c1 ? 2 : 1;
        for (int k = 0; k < n; k++) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
        i += static_cast<std::size_t>(n - 1);
    }
    return out;
}

bool HostScript::load(const std::string& path, std::string& error) {
    // A regular file only: a pipe would hold the start until someone writes into it, and a folder
    // reads as an empty script.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The checks ask the open descriptor and not the name, so they hold for the very file that is
    // read. O_NONBLOCK lets the open of a pipe return at once and reach the refusal.
    struct stat st;
    const char* why = nullptr;
    if (fd < 0)
        why = std::strerror(errno);
    else if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        why = "it is a folder, not a file";
    else if (!S_ISREG(st.st_mode))
        why = "it is not a regular file (a pipe, a device or a socket)";
    if (why != nullptr) {
        if (fd >= 0) ::close(fd);
        std::string w = why;
        if (!w.empty()) w[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])));
        error = "cannot read " + escaped(path) + ": " + w;
        return false;
    }
    // Read through the descriptor opened (nothing put at the name meanwhile is read instead).
    std::ifstream in("/proc/self/fd/" + std::to_string(fd));
    ::close(fd);
    if (!in) {
        error = "cannot read " + escaped(path);
        return false;
    }
    if (!parse(in, error)) {
        error = escaped(path) + ": " + error;
        return false;
    }
    return true;
}

// All or nothing: after a failure no steps remain. Lines count from 1, blank and comment lines
// included, so the number in a message matches an editor's.
bool HostScript::parse(std::istream& in, std::string& error) {
    steps_.clear();
    std::string text;
    bool tooLong = false;
    for (std::int32_t line = 1; readLine(in, text, kMaxLineLength, tooLong); line++) {
        if (line > kMaxLines)
            error = "a script has at most " + std::to_string(kMaxLines) + " lines";
        else if (tooLong)
            error = "longer than " + std::to_string(kMaxLineLength) + " characters";
        if (line <= kMaxLines && !tooLong && text.find('\0') != std::string::npos)
            error = "a NUL byte (\\x00) in the line";
        // The tests before parseLine() keep it from running on a line already refused, which would
        // overwrite the message set above.
        if ((line > kMaxLines || tooLong || text.find('\0') != std::string::npos) || !parseLine(text, line, error)) {
            // Words of the script are shown as they are, but never as control bytes.
            error = "line " + std::to_string(line) + ": " + escaped(error);
            steps_.clear();
            steps_.shrink_to_fit();
            return false;
        }
    }
    return true;
}

bool HostScript::parseLine(const std::string& text, std::int32_t line, std::string& error) {
    std::vector<std::string> w = words(text);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    // Kind::Quit is only a filler: the single steps set their own kind below, and for a tap or a
    // drag the cursor picks the kind of each action.
    Step step{Cmd::Single, Kind::Quit, {0, 0, 0, 0}, {}, line};
    // Fills step.v from the words after the command. The count is checked first, and at most four
    // numbers are asked for, so v is not overrun.
    auto numbers = [&](std::size_t count) {
        if (w.size() != count + 1) {
            error = cmd + " takes " + std::to_string(count) + (count == 1 ? " number" : " numbers");
            return false;
        }
        for (std::size_t i = 1; i < w.size(); i++) {
            if (!toInt(w[i], step.v[i - 1])) {
                error = "not a whole number: " + w[i];
                return false;
            }
        }
        return true;
    };
    if (cmd == "wait") {
        if (!numbers(1)) return false;
        if (step.v[0] < 0) {
            error = "wait needs a time of 0 ms or more";
            return false;
        }
        step.kind = Kind::Wait;
    } else if (cmd == "tap") {
        if (!numbers(2)) return false;
        step.cmd = Cmd::Tap;
    } else if (cmd == "wheel") {
        if (!numbers(1)) return false;
        step.kind = Kind::Wheel;
    } else if (cmd == "down" || cmd == "move" || cmd == "up") {
        if (!numbers(2)) return false;
        step.kind = cmd == "down" ? Kind::Press : cmd == "move" ? Kind::Move : Kind::Release;
    } else if (cmd == "drag") {
        if (!numbers(4)) return false;
        step.cmd = Cmd::Drag;
    } else if (cmd == "key") {
        if (w.size() != 2) {
            error = "key takes one name";
            return false;
        }
        auto k = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyName& kn) { return w[1] == kn.name; });
        if (k == std::end(kKeys)) {
            error = "unknown key " + w[1] + " (left, right, up, down, select, lsk, rsk, volup, voldown, mute)";
            return false;
        }
        step.kind = k->kind;
        step.v[0] = k->value;
    } else if (cmd == "press") {
        // SDL's key names may hold spaces, such as Page Up, so the name is cut from the raw line
        // and not from the words. The first "press" in the line is the command itself, since only
        // blanks can stand before it.
        std::string name = text.substr(0, text.find('#'));
        name = name.substr(name.find("press") + 5);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t\r") + 1);
        SDL_Keycode k = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
        if (k == SDLK_UNKNOWN) {
            error = "unknown desktop key " + (name.empty() ? std::string("(none)") : name) +
                    " (SDL's names: F11, Escape...)";
            return false;
        }
        step.kind = Kind::DesktopKey;
        step.v[0] = static_cast<std::int32_t>(k);
    } else if (cmd == "screenshot" || cmd == "drop" || cmd == "window") {
        if (w.size() != 2) {
            error = cmd + " takes one file name";
            return false;
        }
        step.kind = cmd == "drop" ? Kind::Drop : cmd == "window" ? Kind::Window : Kind::Screenshot;
        step.file = w[1];
    } else if (cmd == "background" || cmd == "foreground" || cmd == "minimize" || cmd == "restore" || cmd == "quit") {
        if (w.size() != 1) {
            error = cmd + " takes nothing";
            return false;
        }
        step.kind = cmd == "background"   ? Kind::Background
                    : cmd == "foreground" ? Kind::Foreground
                    : cmd == "minimize"   ? Kind::Minimize
                    : cmd == "restore"    ? Kind::Restore
                                          : Kind::Quit;
    } else {
        error = "unknown step " + cmd;
        return false;
    }
    steps_.push_back(std::move(step));
    return true;
}

// The longer axis sets the number of steps. The differences are taken in 64 bits because two
// 32-bit coordinates can lie further apart than 32 bits hold. The lower bound of 1 also keeps
// next() from dividing by zero when a drag ends where it began.
std::int32_t HostScript::dragSteps(const Step& s) {
    std::int64_t dx = std::int64_t{s.v[2]} - s.v[0], dy = std::int64_t{s.v[3]} - s.v[1];
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::max(std::abs(dx), std::abs(dy)) / kDragStepPx, 1, kDragMaxSteps));
}

bool HostScript::Cursor::done() const { return script_ == nullptr || step_ >= script_->steps_.size(); }

bool HostScript::Cursor::next(Action& out) {
    if (done()) return false;
    const Step& s = script_->steps_[step_];
    Action a{s.kind, s.v[0], s.v[1], {}, s.line};
    bool last = true; // the step's last action
    switch (s.cmd) {
    case Cmd::Single: a.file = s.file; break;
    case Cmd::Tap:
        a.kind = sub_ == 0 ? Kind::Press : Kind::Release;
        last = sub_ == 1;
        break;
    case Cmd::Drag: {
        // A press, then a wait and a move for each of n steps, then the release.
        const std::int32_t n = dragSteps(s);
        // With n = 3, sub_ runs from 0 to 7: 0 presses, 1, 3 and 5 wait, 2, 4 and 6 move, and 7
        // releases.
        if (sub_ == 0) {
            a.kind = Kind::Press;
        } else if (sub_ > 2 * n) {
            a.kind = Kind::Release, a.a = s.v[2], a.b = s.v[3];
        } else if (sub_ % 2 == 1) {
            a.kind = Kind::Wait, a.a = kDragStepMs, a.b = 0;
        } else {
            // Each point is reckoned from the start, so rounding does not add up: from x 10 to 20
            // with n = 3 the moves go to 13, 16 and 20. The last move lands on the end point,
            // where the release follows.
            const std::int64_t i = sub_ / 2;
            const std::int64_t dx = std::int64_t{s.v[2]} - s.v[0], dy = std::int64_t{s.v[3]} - s.v[1];
            a.kind = Kind::Move;
            a.a = static_cast<std::int32_t>(s.v[0] + dx * i / n);
            a.b = static_cast<std::int32_t>(s.v[1] + dy * i / n);
        }
        last = sub_ == 2 * n + 1;
        break;
    }
    }
    if (last) {
        step_++;
        sub_ = 0;
    } else {
        sub_++;
    }
    out = std::move(a);
    return true;
}

// Writes out the whole script through a cursor of its own, so one that is playing does not move.
std::vector<HostScript::Action> HostScript::actions() const {
    std::vector<Action> all;
    Cursor c(this);
    for (Action a; c.next(a);) all.push_back(a);
    return all;
}
