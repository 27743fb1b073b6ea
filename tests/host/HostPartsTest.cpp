// The desktop host's own pieces: where the picture lies in the window and how positions map
// back, the keyboard, the command line, scripts, saved-file reports and screenshots.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataFolderLock.h"
#include "GEngine.h"
#include "HostOptions.h"
#include "HostScript.h"
#include "png/PngFile.h"
#include "screens/GameInterface.h"
#include "sdl/SdlKeyMap.h"
#include "sdl/SdlWindow.h"
#include "sdl/ViewPlacement.h"

namespace fs = std::filesystem;
using Osp::Sdl::SdlKeyMap;
using Osp::Sdl::SdlWindow;
using Osp::Sdl::ViewPlacement;

namespace {

// Gives a test an empty folder at a fixed path built from its name. What an earlier run left is
// removed before the folder is made, so a test never sees old files. Two calls with the same name
// share one path, and the second wipes what the first put there, so each use needs a name of its
// own.
fs::path freshDir(const std::string& name) {
    fs::path d = fs::path(testing::TempDir()) / ("parlomat-host-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

} // namespace

// The picture is enlarged by a whole factor as long as once fits both ways, and the smaller of the
// two factors counts. For 700 x 900 the factors are 2 and 2, the picture is 480 x 640, and half of
// what is left over gives x = 110 and y = 130. Below 240 x 320 the fit is fractional: 200 wide
// gives a height of 200 * 4 / 3 = 266, rounded down, and y = (300 - 266) / 2 = 17.
TEST(ViewPlacement, WholeMultiplesWhereTheyFitElseThreeByFour) {
    struct Case {
        int dw, dh, x, y, w, h;
    } cases[] = {
        {480, 640, 0, 0, 480, 640},                                    // the default window, scaled by two
        {700, 900, 110, 130, 480, 640},                                // room for 2.9 x 2.8: two, centred
        {960, 1280, 0, 0, 960, 1280},                                  // a HiDPI drawable of the default window: four
        {240, 320, 0, 0, 240, 320},     {1000, 330, 380, 5, 240, 320}, // wide and low: one, centred
        {200, 300, 0, 17, 200, 266}, // smaller than the picture: the largest 3:4 inside
        {120, 400, 0, 120, 120, 160},
    };
    for (const Case& c : cases) {
        // The window's size comes first, then the picture's. The failure messages print the
        // window's size, as the rows have no names.
        ViewPlacement p(c.dw, c.dh, 240, 320);
        EXPECT_EQ(p.x(), c.x) << c.dw << "x" << c.dh;
        EXPECT_EQ(p.y(), c.y) << c.dw << "x" << c.dh;
        EXPECT_EQ(p.w(), c.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(p.h(), c.h) << c.dw << "x" << c.dh;
    }
}

// The inverse takes off the picture's origin, multiplies by the logical size and divides by the
// placed size, rounding down and not towards zero. At 109 the offset is -1 and -1 * 240 / 480 =
// -0.5 must become -1: cut to 0 it would make a click just beside the picture hit its first
// column.
TEST(ViewPlacement, PositionsMapBackThroughTheInverse) {
    ViewPlacement p(700, 900, 240, 320); // 2x at (110, 130)
    EXPECT_EQ(p.toLogicalX(110), 0);
    EXPECT_EQ(p.toLogicalX(111), 0);
    EXPECT_EQ(p.toLogicalX(112), 1);
    EXPECT_EQ(p.toLogicalX(589), 239);
    EXPECT_EQ(p.toLogicalX(590), 240); // right of the picture: outside, hits nothing
    EXPECT_EQ(p.toLogicalX(109), -1);  // left of it: negative, rounded down
    EXPECT_EQ(p.toLogicalX(0), -55);
    EXPECT_EQ(p.toLogicalY(130 + 2 * 288), 288);
    EXPECT_EQ(p.toLogicalY(129), -1);
    // With a fractional scale the last pixel need not map to the last logical one: 199 * 240 / 200
    // = 238.8 gives 238, and 265 * 320 / 266 = 318.8 gives 318. One pixel above the picture is
    // -320 / 266 = -1.2, rounded down to -2, so a caller must treat every negative as outside and
    // not just -1.
    ViewPlacement small(200, 300, 240, 320); // 200 x 266 at (0, 17)
    EXPECT_EQ(small.toLogicalX(199), 238);
    EXPECT_EQ(small.toLogicalY(17 + 265), 318);
    EXPECT_EQ(small.toLogicalY(16), -2);
}

// Room for the window's frame is taken off the usable size before the multiple is chosen, and the
// scale is an upper limit. With 1920 x 1050 and scale 4, 1050 - 48 = 1002 holds 320 three times,
// so the window is 720 x 960. With 200 x 300 the width decides: 184 wide gives 184 * 4 / 3 = 245
// high. A screen of 0 x 0 counts as unknown and gets the full scale, not the smallest window.
TEST(ViewPlacement, StartingWindowIsTheLargestWholeMultipleUpToTheScaleThatFits) {
    struct Case {
        int uw, uh, scale, w, h;
    } cases[] = {
        {1920, 1050, 2, 480, 640},  {1366, 700, 2, 480, 640},
        {1024, 600, 2, 240, 320},   // 600 - 48 of frame: twice does not fit, once does, no margins
        {300, 2000, 2, 240, 320},   // narrow: the width decides
        {3840, 2100, 4, 960, 1280}, // a 4K screen at 200 %: twice the picture at twice the pixels
        {1920, 1050, 4, 720, 960},  // the largest multiple up to the scale
        {0, 0, 2, 480, 640},        // unknown screen
        {200, 300, 2, 184, 245},    // not even once: the largest 3:4 size within the room
        {50, 50, 2, 60, 80},        // never below a quarter
    };
    for (const Case& c : cases) {
        std::int32_t w = 0, h = 0;
        // The size is returned through the last two arguments. They start at 0, which no row
        // expects, so a call that left them alone would fail.
        ViewPlacement::initialWindowSize(c.uw, c.uh, 240, 320, c.scale, w, h);
        EXPECT_EQ(w, c.w) << c.uw << "x" << c.uh;
        EXPECT_EQ(h, c.h) << c.uw << "x" << c.uh;
    }
}

// The scale is dpi / 96 rounded to the nearest whole number and held between 1 and 8. 120 / 96 =
// 1.25 gives 1, while 144 / 96 = 1.5 sits on the border and goes up to 2. Zero and negative
// values, as from a display that reports nonsense, give 1, so a size multiplied by the scale never
// vanishes.
TEST(ViewPlacement, TheDisplaysScaleIsTheNearestWholeMultipleOf96Dpi) {
    const struct {
        double dpi;
        int scale;
    } cases[] = {{96, 1}, {120, 1}, {144, 2}, {192, 2}, {288, 3}, {100, 1}, {0, 1}, {-5, 1}, {1e9, 8}};
    for (const auto& c : cases) EXPECT_EQ(ViewPlacement::scaleForDpi(c.dpi), c.scale) << c.dpi;
    // NaN compares false with every number, so a limit made of plain comparisons can let it
    // through, and converting it to an integer is undefined. It has to end as 1 like the other
    // unusable values.
    EXPECT_EQ(ViewPlacement::scaleForDpi(std::nan("")), 1);
}

// Every RGB565 value reaches the window's surface as SDL_MapRGB maps its channels widened as in
// a screenshot, at every surface pixel of the placement; once presented whole, then again in bands.
TEST(SdlWindow, EveryRgb565ValueReachesTheSurfaceAsSdlMapsItWholeAndInBands) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    constexpr std::int32_t W = GameInterface::PIC_W, H = GameInterface::PIC_H;
    {
        // The window lives in a block of its own so that it is destroyed before the video
        // subsystem is shut down below.
        SdlWindow window;
        std::string error;
        ASSERT_TRUE(window.open("test", W, H, error)) << error;
        // The surface belongs to the window and must not be freed here. SDL makes it invalid when
        // the window is resized, so the pointer holds only while the size stays as opened.
        SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(window.id()));
        ASSERT_NE(s, nullptr);
        // Compares the surface with what the picture should look like. It walks the surface's
        // pixels, not the picture's, and maps each one back through the placement, so every copy
        // of an enlarged pixel is checked. The placement is computed from the surface's own size,
        // which may be larger than the size asked for.
        auto check = [&](const std::vector<std::uint16_t>& pic, const char* when) {
            ViewPlacement p(s->w, s->h, W, H);
            std::int32_t wrong = 0;
            for (std::int32_t py = p.y(); py < p.y() + p.h(); py++)
                for (std::int32_t px = p.x(); px < p.x() + p.w(); px++) {
                    std::uint16_t v = pic[static_cast<std::size_t>(p.toLogicalY(py) * W + p.toLogicalX(px))];
                    unsigned char rgb[3];
                    PngFile::rgb565To888(v, rgb); // as the screenshots widen the channels
                    std::uint32_t want = SDL_MapRGB(s->format, rgb[0], rgb[1], rgb[2]);
                    std::uint32_t got = 0;
                    // The pixel is copied by its size in bytes into a zeroed integer, because the
                    // surface may have fewer than four bytes per pixel. Rows are stepped by pitch,
                    // which can be more than the width times the pixel size.
                    std::memcpy(&got,
                                static_cast<std::uint8_t*>(s->pixels) + py * s->pitch + px * s->format->BytesPerPixel,
                                s->format->BytesPerPixel);
                    // The counter goes up only on a mismatch, and only the first one is described.
                    // A wrong conversion could otherwise print a message for each of many
                    // thousands of pixels; the total is checked after the loops.
                    if (got != want && wrong++ == 0)
                        ADD_FAILURE() << when << ": surface pixel (" << px << ", " << py << ") of 0x" << std::hex << v
                                      << " is 0x" << got << ", SDL maps it to 0x" << want;
                }
            EXPECT_EQ(wrong, 0) << when;
        };
        std::vector<std::uint16_t> pic(static_cast<std::size_t>(W) * H);
        // 40503 is odd, so multiplying by it modulo 65536 is a one-to-one mapping: any 65536
        // pixels in a row hold every value exactly once. Neighbours get very different values, so
        // a pixel taken from the wrong column or row shows up.
        for (std::size_t i = 0; i < pic.size(); i++) pic[i] = static_cast<std::uint16_t>(i * 40503u);
        window.present(pic.data(), 0xFF102030);
        check(pic, "whole");
        // Every value again, elsewhere, through three bands of changed rows.
        for (std::size_t i = 0; i < pic.size(); i++) pic[i] = static_cast<std::uint16_t>(i * 40503u + 12345u);
        // Adding 12345 changed every pixel, so a row that a band failed to redraw would still show
        // the first picture and be found. The bands cover rows 0 to 99, 100 to 219 and 220 to the
        // end, without gap or overlap, so the whole surface can be checked again.
        window.present(
            pic.data(), 0xFF102030,
            {SdlWindow::Rect{0, 0, W, 100}, SdlWindow::Rect{0, 100, W, 120}, SdlWindow::Rect{0, 220, W, H - 220}});
        check(pic, "bands");
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Device positions are halved, and 80 is then taken off the vertical one: 500 / 2 - 80 = 170. Odd
// positions round down, so 101 gives 50 and 161 gives 80 - 80 = 0. Positions above the picture
// come out negative, down to -80 at the top edge, and are not clamped to 0.
TEST(GameInterface, DeviceConversionOfThePhoneHolds) {
    EXPECT_EQ(GameInterface::deviceToLogicalX(100), 50);
    EXPECT_EQ(GameInterface::deviceToLogicalY(500), 170);
    EXPECT_EQ(GameInterface::deviceToLogicalX(101), 50);
    EXPECT_EQ(GameInterface::deviceToLogicalY(161), 0);
    EXPECT_EQ(GameInterface::deviceToLogicalX(0), 0);
    EXPECT_EQ(GameInterface::deviceToLogicalY(0), -80);
}

// A key passes two stages: SdlKeyMap turns SDL's key code into a host key, and GEngine turns that
// into the game's key code. A game key of 0 means that the game has no key for it, as with volume,
// mute, fullscreen and pitch. Several desktop keys may share one host key; plus and equals both
// raise the volume, since they are one key on many keyboards.
TEST(SdlKeyMap, DesktopKeysAreThePhoneKeys) {
    using K = SdlKeyMap::Key;
    struct Case {
        SDL_Keycode sym;
        K key;
        std::int32_t gameKey;
    } cases[] = {
        {SDLK_LEFT, K::Left, GameInterface::KEY_LEFT},
        {SDLK_RIGHT, K::Right, GameInterface::KEY_RIGHT},
        {SDLK_UP, K::Up, GameInterface::KEY_UP},
        {SDLK_DOWN, K::Down, GameInterface::KEY_DOWN},
        {SDLK_RETURN, K::MiddleSoft, GameInterface::KEY_MSK},
        {SDLK_KP_ENTER, K::MiddleSoft, GameInterface::KEY_MSK},
        {SDLK_SPACE, K::MiddleSoft, GameInterface::KEY_MSK},
        {SDLK_F1, K::LeftSoft, GameInterface::KEY_LSK},
        {SDLK_F2, K::RightSoft, GameInterface::KEY_RSK},
        {SDLK_ESCAPE, K::RightSoft, GameInterface::KEY_RSK},
        {SDLK_PLUS, K::VolumeUp, 0},
        {SDLK_KP_PLUS, K::VolumeUp, 0},
        {SDLK_EQUALS, K::VolumeUp, 0},
        {SDLK_VOLUMEUP, K::VolumeUp, 0},
        {SDLK_MINUS, K::VolumeDown, 0},
        {SDLK_KP_MINUS, K::VolumeDown, 0},
        {SDLK_VOLUMEDOWN, K::VolumeDown, 0},
        {SDLK_AUDIOMUTE, K::Mute, 0},
        {SDLK_MUTE, K::Mute, 0},
        {SDLK_m, K::Mute, 0},
        {SDLK_F11, K::Fullscreen, 0},
        {SDLK_y, K::Yes, 0}, // only while the discard question is up, as its soft keys
        {SDLK_n, K::No, 0},
        {SDLK_PAGEUP, K::PitchUp, 0}, // the amount of the pitch effects, a step up and down
        {SDLK_PAGEDOWN, K::PitchDown, 0},
        {SDLK_a, K::None, 0},
        {SDLK_TAB, K::None, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlKeyMap::map(c.sym), c.key) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(GEngine::gameKey(c.key), c.gameKey) << SDL_GetKeyName(c.sym);
    }
}

// Covers the options that parse together, the values a field has when its option is absent, and
// the exact message for each refused line. The arguments are passed without the program's name, so
// parsing starts at index 0.
TEST(HostOptions, EveryOptionAndTheBadOnes) {
    const char* args[] = {"--home", "/tmp/h",  "--silent", "--import", "a.wav",    "--script",
                          "s.txt",  "--input", "Mic 1",    "--output", "Speakers", "--version"};
    HostOptions o;
    std::string error;
    ASSERT_TRUE(o.parse(12, args, error)) << error;
    EXPECT_EQ(o.home, "/tmp/h");
    EXPECT_TRUE(o.silent);
    EXPECT_EQ(o.importFile, "a.wav");
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.inputDevice, "Mic 1");
    EXPECT_EQ(o.outputDevice, "Speakers");
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.listDevices);
    EXPECT_FALSE(o.live);
    const char* live[] = {"--live", "--effect", "High pitch"};
    HostOptions l;
    ASSERT_TRUE(l.parse(3, live, error)) << error;
    EXPECT_TRUE(l.live);
    EXPECT_EQ(l.effect, "High pitch");
    // An absent quality stays empty instead of being filled with a default, so the caller can tell
    // "not given" from either of the two names.
    EXPECT_EQ(l.quality, "");
    for (const char* q : {"classic", "full"}) {
        const char* quality[] = {"--quality", q};
        HostOptions h;
        ASSERT_TRUE(h.parse(2, quality, error)) << error;
        EXPECT_EQ(h.quality, q);
    }

    // Each row is a line that must be refused. A bare file and --import fill the same single
    // place, so a second file is refused whichever way the first was given. --effect is a command
    // by itself, and so clashes with --mute, but with --live it only names the effect to use.
    struct Bad {
        std::vector<const char*> args;
        const char* error;
    } bad[] = {
        {{"--home"}, "--home needs a value"},
        {{"--import", ""}, "--import needs a value"},
        {{"--fullscreen"}, "unknown option: --fullscreen"},
        {{"-x.wav"}, "unknown option: -x.wav"},
        {{"a.wav", "b.wav"}, "only one file can be imported: b.wav"},
        {{"--import", "a.wav", "b.wav"}, "only one file can be imported: b.wav"},
        {{"--effect", "robot", "--mute"}, "one command at a time"},
        {{"--mute", "a.wav"}, "a command (such as --mute) goes alone, with --home at most"},
        {{"--play-into-mic"}, "--play-into-mic needs a value"},
        {{"--live", "--effect"}, "--effect needs a value"},
        {{"--quality"}, "--quality needs a value"},
        {{"--quality", "high"}, "--quality takes classic or full, not high"},
    };
    for (const Bad& b : bad) {
        HostOptions p;
        // The error string is shared by all rows and still holds the message of the row before, so
        // each refusal has to replace it, not append to it.
        EXPECT_FALSE(p.parse(static_cast<int>(b.args.size()), b.args.data(), error));
        EXPECT_EQ(error, b.error);
    }
}

TEST(HostOptions, ABareFileIsTheFileToImport) {
    // As a file manager starts the desktop entry's Exec=parlomat %f; after "--" even a name
    // that starts with a dash is a file.
    const struct {
        std::vector<const char*> args;
        const char* file;
    } cases[] = {
        {{"speech.wav"}, "speech.wav"},
        {{"--silent", "/music/take 1.flac"}, "/music/take 1.flac"},
        {{"--", "-odd.wav"}, "-odd.wav"},
    };
    // A bare name ends up in the same field as the value of --import, so the code that starts the
    // import need not know which form was used.
    for (const auto& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_TRUE(o.parse(static_cast<int>(c.args.size()), c.args.data(), error)) << error;
        EXPECT_EQ(o.importFile, c.file);
    }
}

TEST(HostScript, StepsBecomeActions) {
    std::istringstream in("# a demo\n"
                          "wait 250\n"
                          "\n"
                          "tap 120 300   # Play\n"
                          "drag 20 100 50 100\n"
                          "key left\n"
                          "key volup\n"
                          "key mute\n"
                          "press F11\n"
                          "press AudioMute # the media key\n"
                          "window w.txt\n"
                          "background\n"
                          "foreground\n"
                          "minimize\n"
                          "restore\n"
                          "screenshot out.png\n"
                          "drop speech.flac\n"
                          "down 10 20\nmove 30 20\nup 31 22\n"
                          "wheel -3\n"
                          "quit\n");
    HostScript s;
    std::string error;
    ASSERT_TRUE(s.parse(in, error)) << error;
    using K = HostScript::Kind;
    std::vector<K> kinds;
    for (const HostScript::Action& a : s.actions()) kinds.push_back(a.kind);
    EXPECT_EQ(
        kinds,
        (std::vector<K>{K::Wait,       K::Press,      K::Release, K::Press,      K::Wait,       K::Move,     K::Wait,
                        K::Move,       K::Wait,       K::Move,    K::Release,    K::Key,        K::Volume,   K::Mute,
                        K::DesktopKey, K::DesktopKey, K::Window,  K::Background, K::Foreground, K::Minimize, K::Restore,
                        K::Screenshot, K::Drop,       K::Press,   K::Move,       K::Release,    K::Wheel,    K::Quit}));
    const auto& a = s.actions();
    EXPECT_EQ(a[0].a, 250);
    EXPECT_EQ(a[1].a, 120);
    EXPECT_EQ(a[1].b, 300);
    EXPECT_EQ(a[1].line, 4);
    EXPECT_EQ(a[4].a, HostScript::kDragStepMs);
    EXPECT_EQ(a[5].a, 30); // 30 px in three steps of ten
    EXPECT_EQ(a[9].a, 50);
    EXPECT_EQ(a[10].a, 50);
    EXPECT_EQ(a[11].a, GameInterface::KEY_LEFT);
    // The volume keys share one kind, with the direction in the number: 1 is a step up. Game keys
    // and desktop keys carry their key codes in the same field.
    EXPECT_EQ(a[12].a, 1);
    EXPECT_EQ(a[14].a, SDLK_F11);
    EXPECT_EQ(a[15].a, SDLK_AUDIOMUTE);
    EXPECT_EQ(a[16].file, "w.txt");
    EXPECT_EQ(a[21].file, "out.png");
    EXPECT_EQ(a[22].file, "speech.flac");
    EXPECT_EQ(a[23].a, 10);
    EXPECT_EQ(a[24].a, 30);
    EXPECT_EQ(a[25].a, 31);
    EXPECT_EQ(a[25].b, 22);
    EXPECT_EQ(a[26].a, -3);
}

TEST(HostScript, ABadLineIsReportedWithItsNumberAndNothingRuns) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait 10\nwiat 10\n", "line 2: unknown step wiat"},
        {"tap 1\n", "line 1: tap takes 2 numbers"},
        {"tap 1 2x\n", "line 1: not a whole number: 2x"},
        {"# ok\nwait -5\n", "line 2: wait needs a time of 0 ms or more"},
        {"wait 99999999999\n", "line 1: not a whole number: 99999999999"},
        {"key enter\n", "line 1: unknown key enter (left, right, up, down, select, lsk, rsk, volup, voldown, mute)"},
        {"screenshot\n", "line 1: screenshot takes one file name"},
        {"drop a.wav b.wav\n", "line 1: drop takes one file name"},
        {"quit now\n", "line 1: quit takes nothing"},
        {"press Hyperspace\n", "line 1: unknown desktop key Hyperspace (SDL's names: F11, Escape...)"},
        {"window\n", "line 1: window takes one file name"},
        // What is echoed never acts on the terminal: control bytes are written out.
        {"\x1b]0;PWNED\x07\x1b[2J\n", "line 1: unknown step \\x1b]0;PWNED\\x07\\x1b[2J"},
        {"key \x7f\xc2\x9b"
         "2J\n",
         "line 1: unknown key \\x7f\\xc2\\x9b2J (left, right, up, down, select, lsk, rsk, volup, voldown, mute)"},
        {"tap 1 2\x08\n", "line 1: not a whole number: 2\\x08"},
        {"wheel\n", "line 1: wheel takes 1 number"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        HostScript s;
        std::string error;
        // The number must fill the whole word and fit the integer type: 2x and 99999999999 are
        // refused alike, not cut to 2 or wrapped round. Only after that is the range checked,
        // which is why -5 gets a message of its own.
        EXPECT_FALSE(s.parse(in, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(s.actions().empty());
    }
    // A NUL byte would cut a file name short (the step would write or drop another file).
    for (const std::string& text : {std::string("screenshot a.png\0.txt\n", 22), std::string("wa\0it 10\n", 10)}) {
        // The texts are built with an explicit length, since a string made from a plain literal
        // would end at the NUL and the case would test nothing.
        std::istringstream in(text);
        HostScript s;
        std::string error;
        EXPECT_FALSE(s.parse(in, error));
        EXPECT_EQ(error, "line 1: a NUL byte (\\x00) in the line");
        EXPECT_TRUE(s.actions().empty());
    }
}

// Only a regular file is a script: a folder would read as an empty script, a pipe would hold
// the start until something is written into it.
TEST(HostScript, OnlyARegularFileIsLoaded) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart; without it one run could delete the folder
    // while another still reads from it.
    const fs::path dir = fs::path(testing::TempDir()) / ("parlomat-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // The temporary stream is destroyed at the end of the statement, which writes out and closes
    // the file before it is loaded below.
    std::ofstream(dir / "ok.txt") << "wait 10\n";
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/nonexistent/script.txt", "cannot read /nonexistent/script.txt: no such file or directory"},
        {(dir / "folder").string(), "cannot read " + (dir / "folder").string() + ": it is a folder, not a file"},
        {(dir / "pipe").string(),
         "cannot read " + (dir / "pipe").string() + ": it is not a regular file (a pipe, a device or a socket)"},
        {"/tmp/no\x1b[2Jsuch", "cannot read /tmp/no\\x1b[2Jsuch: no such file or directory"},
    };
    // The message names the path as well as the reason, and the path's control bytes are written
    // out here too, as the last row shows with an escape byte.
    for (const auto& c : cases) {
        HostScript s;
        std::string error;
        EXPECT_FALSE(s.load(c.path, error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(s.actions().empty());
    }
    // The counterpart to the refusals: a regular file in the same folder loads and gives its one
    // action.
    HostScript s;
    std::string error;
    EXPECT_TRUE(s.load((dir / "ok.txt").string(), error)) << error;
    EXPECT_EQ(s.actions().size(), 1u);
    fs::remove_all(dir);
}

// A script costs memory by its lines: a long drag is expanded while it is played, at most
// kDragMaxSteps moves, and the last move lands on the end point.
TEST(HostScript, DragsAreExpandedAsTheyArePlayed) {
    std::string text;
    // At ten pixels a step such a drag would need 200 million moves, so the cap must set the
    // number of steps. The end point also lies close to the 32-bit limit of 2147483647, so a
    // position computed as distance times step has to be worked out in a wider type.
    for (int i = 0; i < 1000; i++) text += "drag 0 0 2000000000 -7\n";
    std::istringstream in(text);
    HostScript s;
    std::string error;
    ASSERT_TRUE(s.parse(in, error)) << error;
    // size() counts what is stored, one entry for each drag, and not the actions they are played
    // as.
    EXPECT_EQ(s.size(), 1000u);
    // The cursor reads from the script through a pointer, so the script must outlive it and stay
    // unchanged while it runs.
    HostScript::Cursor c(&s);
    HostScript::Action a, prev;
    std::size_t count = 0, moves = 0;
    while (c.next(a)) {
        count++;
        if (a.kind == HostScript::Kind::Move) moves++;
        // A full drag is one press, kDragMaxSteps pairs of wait and move, and one release, so this
        // count is the release that ends the first drag. The action before it must be the move
        // that lands exactly on the end point, with no remainder lost to rounding.
        if (count == 2 * HostScript::kDragMaxSteps + 2) {
            EXPECT_EQ(a.kind, HostScript::Kind::Release);
            EXPECT_EQ(prev.kind, HostScript::Kind::Move);
            EXPECT_EQ(prev.a, 2000000000);
            EXPECT_EQ(prev.b, -7);
        }
        prev = a;
    }
    EXPECT_TRUE(c.done());
    EXPECT_EQ(count, 1000u * (2 * HostScript::kDragMaxSteps + 2));
    EXPECT_EQ(moves, 1000u * HostScript::kDragMaxSteps);
    // Asking again at the end keeps answering false and does not start over.
    EXPECT_FALSE(c.next(a));
}

// Beyond its bounds a script is refused as soon as the reading gets there, not after reading
// (or expanding) the rest.
TEST(HostScript, ScriptsBeyondTheirBoundsAreRefusedWithTheLine) {
    const std::string drag = "drag 0 0 1000 1000\n";
    std::string many;
    for (int i = 0; i < HostScript::kMaxLines; i++) many += drag;
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {many + drag + "bad last line\n", "line 100001: a script has at most 100000 lines"},
        {"wait 1\n" + std::string(HostScript::kMaxLineLength + 1, ' ') + "\n", "line 2: longer than 1000 characters"},
        {"# " + std::string(50000000, 'x'), "line 1: longer than 1000 characters"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        HostScript s;
        std::string error;
        EXPECT_FALSE(s.parse(in, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(s.empty());
        // The line that is too long was not read to its end.
        if (c.text.size() > 10000000) {
            // Of the rows only the comment of 50 million characters is this large; the 100001
            // drags of 19 bytes come to about 1.9 million. The position bounds how much of the
            // line was consumed.
            EXPECT_LT(in.tellg(), 2000);
        }
    }
    // Exactly at the bounds: taken.
    std::istringstream in(many.substr(drag.size()) + "wait 1" + std::string(HostScript::kMaxLineLength - 6, ' '));
    HostScript s;
    std::string error;
    EXPECT_TRUE(s.parse(in, error)) << error;
    EXPECT_EQ(s.size(), static_cast<std::size_t>(HostScript::kMaxLines));
}

TEST(DataFolderLock, OneHolderAtATimeNamedToTheNext) {
    fs::path dir = freshDir("lock");
    std::string why;
    {
        // Both locks end with the block, which frees the folder for the third one below. That one
        // finds the lock file still there and must succeed: the lock held on the file counts, not
        // its existence.
        DataFolderLock first, second;
        ASSERT_EQ(first.acquire(dir.string(), why), DataFolderLock::Result::Locked) << why;
        // flock belongs to the open file, so even this process's second try is turned away.
        EXPECT_EQ(second.acquire(dir.string(), why), DataFolderLock::Result::Busy);
        // The refused lock can still name the holder by its process id, here this very process.
        EXPECT_EQ(second.holder(), static_cast<std::int32_t>(::getpid()));
    }
    // Released with its holder; the file stays, harmless.
    DataFolderLock again;
    EXPECT_EQ(again.acquire(dir.string(), why), DataFolderLock::Result::Locked) << why;
    EXPECT_TRUE(fs::is_regular_file(dir / ".lock"));

    // A link planted at the lock file is not followed; a missing folder is said.
    fs::path other = freshDir("lock-link");
    // The link's target does not exist, so opening the lock file for creation through the link
    // would create it. The check that the target is still missing shows that this did not happen.
    fs::create_symlink(dir / "target", other / ".lock");
    DataFolderLock linked;
    EXPECT_EQ(linked.acquire(other.string(), why), DataFolderLock::Result::Failed);
    EXPECT_EQ(why, "cannot use the lock file " + (other / ".lock").string() + ": it is a link, not a file");
    EXPECT_FALSE(fs::exists(dir / "target"));
    // The same object is used again after a failure, so a failed attempt must leave it ready for
    // the next one. The missing folder is reported, not created.
    EXPECT_EQ(linked.acquire((other / "missing").string(), why), DataFolderLock::Result::Failed);
    EXPECT_EQ(why,
              "cannot use the lock file " + (other / "missing" / ".lock").string() + ": the folder does not exist");
}

TEST(PngFile, ScreenshotsKeepEveryRgb565Value) {
    fs::path dir = freshDir("png");
    std::vector<std::uint16_t> pic(256 * 256); // every RGB565 value once
    for (std::size_t i = 0; i < pic.size(); i++) pic[i] = static_cast<std::uint16_t>(i);
    std::string error;
    ASSERT_TRUE(PngFile::writeRgb565((dir / "a.png").string(), pic.data(), 256, 256, error)) << error;
    std::ifstream in(dir / "a.png", std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line could be
    // read as the declaration of a function named data.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> argb;
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(PngFile::decodeArgb(data.data(), data.size(), argb, w, h));
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    for (std::size_t i = 0; i < pic.size(); i++) {
        std::uint32_t p = argb[i];
        // Packs the pixel back by keeping the top 5, 6 and 5 bits of red, green and blue: red's
        // move from bits 19-23 to 11-15, green's from 10-15 to 5-10, blue's from 3-7 to 0-4.
        // Widening leaves those bits as they were, so the value must return unchanged.
        std::uint16_t back = static_cast<std::uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x1F));
        ASSERT_EQ(back, pic[i]) << i;
        ASSERT_EQ(p >> 24, 0xFFu);
    }
    unsigned char rgb[3];
    // Packing back drops the low bits, so the loop above cannot see how they were filled. White
    // shows it: a mere shift would give 248, 252 and 248, whereas each channel has to reach 255.
    PngFile::rgb565To888(0xFFFF, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);

    // A failed write returns false with a message and does not create the folder that is missing.
    // Only the first 32 * 32 values of the picture would be used.
    EXPECT_FALSE(PngFile::writeRgb565((dir / "missing" / "b.png").string(), pic.data(), 32, 32, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    const unsigned char junk[] = "not a png";
    // Bytes that are not a PNG are refused by the return value, so callers must check it before
    // they use the pixels or the size.
    EXPECT_FALSE(PngFile::decodeArgb(junk, sizeof junk, argb, w, h));
}
