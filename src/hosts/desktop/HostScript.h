#pragma once
// Timed input for demos and end-to-end tests: one step per line, "#" starts a comment, blank
// lines are skipped.
//
//   wait MS                  let the application run for MS milliseconds of real time
//   tap X Y                  press and release at logical (X, Y)
//   drag X1 Y1 X2 Y2         press at (X1, Y1), move to (X2, Y2) in steps, release there
//   down X Y, move X Y, up X Y   the pointer pressed, moved, released: a drag in parts (to film)
//   key NAME                 left, right, up, down, select, lsk, rsk (pressed and released),
//                            volup, voldown (the side volume keys), mute
//   press KEY                a desktop key by its SDL name (F11, Escape, Return, M, Left...),
//                            pressed and released through SDL's queue as the keyboard would
//   window FILE              the window's state as text: "fullscreen 0|1", "size W H",
//                            "minimum W H" (points), "drawable W H" (pixels), "scale N"
//   background, foreground   the application goes to the background / comes back, as when the
//                            system suspends it (a recording or playback stops)
//   minimize, restore        the window is minimised / restored (everything goes on)
//   screenshot FILE          the 240 x 320 picture as a PNG file
//   drop FILE                as dropping FILE on the window
//   wheel N                  the mouse wheel turned N notches (N > 0 away from the user), through
//                            SDL's queue
//   quit                     as closing the window (a take not saved is asked about first)
//
// Parsing keeps one entry per step line; a Cursor turns them into primitive actions as they are
// played (a tap becomes a press and a release, a drag a press, at most kDragMaxSteps moves with
// short waits between them, and a release), so that a script's memory follows its length, not
// the number of actions it makes. A bad line is reported with its number and nothing runs; so
// is a script of more than kMaxLines lines, a line longer than kMaxLineLength characters or a
// line holding a NUL byte (which would cut a file name short), found as soon as the reading
// reaches it. The reasons quote the script's words with their control bytes escaped.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class HostScript {
public:
    enum class Kind {
        Wait,
        Press,
        Move,
        Release,
        Key,
        Volume,
        Mute,
        DesktopKey,
        Background,
        Foreground,
        Minimize,
        Restore,
        Screenshot,
        Drop,
        Window,
        Wheel,
        Quit
    };
    struct Action {
        Kind kind;
        std::int32_t a = 0, b = 0; // Wait: ms in a; Press/Move/Release: x, y; Key: game-key code; Volume: +1/-1;
                                   // DesktopKey: the SDL key code; Wheel: notches
        std::string file;          // Screenshot, Drop, Window
        std::int32_t line = 0;     // the line it comes from
    };

    // Pixels per step of a drag and the real time between two steps.
    static constexpr std::int32_t kDragStepPx = 10;
    static constexpr std::int32_t kDragStepMs = 15;
    static constexpr std::int32_t kDragMaxSteps = 100;
    // The bounds of a script: lines (comments and blank lines count) and characters per line.
    static constexpr std::int32_t kMaxLines = 100000;
    static constexpr std::size_t kMaxLineLength = 1000;

    // False with "line N: reason" in error; the script is then empty.
    bool parse(std::istream& in, std::string& error);
    // parse() on a file; false with "cannot read PATH: reason" or "PATH: line N: reason". Only
    // a regular file is read (opened without blocking: a pipe, a device or a folder is refused).
    bool load(const std::string& path, std::string& error);
    // The text with its control bytes (C0, DEL, and C1 in UTF-8) written as \xNN: what a
    // message echoes of a script or a path never acts on the terminal it is shown in.
    static std::string escaped(const std::string& text);

    // The number of step lines.
    std::size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }

    // Walks the actions of a script in order. The script must outlive the cursor and stay
    // unchanged while it is used.
    class Cursor {
    public:
        explicit Cursor(const HostScript* script = nullptr) : script_(script) {}
        // True when every action has been handed out (at once for no script).
        bool done() const;
        // The next action into a; false, with a untouched, when there is none.
        bool next(Action& a);

    private:
        const HostScript* script_;
        std::size_t step_ = 0;
        std::int32_t sub_ = 0; // the action within the step's line
    };

    // Every action at once (for tests of short scripts).
    std::vector<Action> actions() const;

private:
    // A step line: one action of kind (with v[0], v[1] and file), or a tap or drag expanded by
    // the cursor.
    enum class Cmd { Single, Tap, Drag };
    struct Step {
        Cmd cmd;
        Kind kind;
        std::int32_t v[4] = {0, 0, 0, 0};
        std::string file;
        std::int32_t line = 0;
    };
    // Moves of a drag step.
    static std::int32_t dragSteps(const Step& s);
    bool parseLine(const std::string& text, std::int32_t line, std::string& error);
    std::vector<Step> steps_;
};
