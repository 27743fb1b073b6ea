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
//   quit                     as closing the window (a take not saved is asked about first)
//
// Parsing turns the lines into primitive actions (a drag becomes a press, moves with short
// waits between them, and a release); a bad line is reported with its number and nothing runs.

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
        Quit
    };
    struct Action {
        Kind kind;
        std::int32_t a = 0, b = 0; // Wait: ms in a; Press/Move/Release: x, y; Key: game-key code; Volume: +1/-1;
                                   // DesktopKey: the SDL key code
        std::string file;          // Screenshot, Drop, Window
        std::int32_t line = 0;     // the line it comes from
    };

    // Pixels per step of a drag and the real time between two steps.
    static constexpr std::int32_t kDragStepPx = 10;
    static constexpr std::int32_t kDragStepMs = 15;
    static constexpr std::int32_t kDragMaxSteps = 100;

    // False with "line N: reason" in error.
    bool parse(std::istream& in, std::string& error);
    bool load(const std::string& path, std::string& error);

    const std::vector<Action>& actions() const { return actions_; }

private:
    bool parseLine(const std::string& text, std::int32_t line, std::string& error);
    std::vector<Action> actions_;
};
