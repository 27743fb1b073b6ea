#pragma once
// The application's desktop window: an SDL window that shows the 240 x 320 RGB565 picture placed
// by ViewPlacement (whole multiples where they fit, nearest neighbour, centred on the surround
// colour), at the drawable's full pixel resolution on HiDPI screens. SDL's video subsystem must
// be running.
//
// The picture is drawn by this class into the window's surface, scaled and converted to the
// surface's pixel format, and only the parts that changed go to the display
// (SDL_UpdateWindowSurfaceRects): on X11 the window's own shared-memory image (SDL's
// accelerated texture path is turned off there, it would redraw and send the whole window for
// every frame), on the other video drivers whatever SDL puts behind a window surface.
//
// The display's scale: where SDL gives the window more pixels than points (Wayland, macOS), the
// drawable's pixel density does it by itself; where points are pixels (X11), the dots per inch
// the desktop asks for (Xft.dpi, else GDK_SCALE times 96, else the display's own) over 96,
// rounded, multiply the starting size and the minimum, so that a 4K screen at 200 % shows the
// picture as large as a 1080p screen does.

#include <cstdint>
#include <string>
#include <vector>

#include "sdl/ViewPlacement.h"

struct SDL_Window;
struct SDL_Surface;

namespace Osp::Sdl {

class SdlWindow {
public:
    // A rectangle of the picture, in its pixels.
    struct Rect {
        std::int32_t x, y, w, h;
    };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens a resizable window for a picture of picW x picH: twice the picture (times the
    // display's scale) when the screen has room, else the largest whole multiple that fits;
    // its minimum size, a hint to the window manager, is the picture once (times the scale)
    // or the starting size when smaller. False with SDL's reason in error.
    bool open(const char* title, std::int32_t picW, std::int32_t picH, std::string& error);
    // Fullscreen on the window's display (the picture stays letterboxed at 3:4) or back to the
    // window as it was.
    void setFullscreen(bool on);
    bool fullscreen() const;
    // What the window manager was told and what it made of it, in points and pixels.
    struct Info {
        bool fullscreen;
        std::int32_t w, h;         // window size, points
        std::int32_t minW, minH;   // minimum size, points
        std::int32_t drawW, drawH; // drawable size, pixels
        std::int32_t scale;        // the display's scale applied (1 where SDL scales by itself)
    };
    Info info() const;
    // The window's icon from 0xAARRGGBB pixels.
    void setIcon(const std::uint32_t* argb, std::int32_t w, std::int32_t h);
    // Shows the whole picture (rows of picW RGB565 pixels) on the surround colour (0xAARRGGBB).
    void present(const std::uint16_t* picture, std::uint32_t surroundArgb);
    // Shows the rectangles of the picture that changed since the last present; the whole
    // window instead when the window's surface is new (the window was resized) or the surround
    // colour changed.
    void present(const std::uint16_t* picture, std::uint32_t surroundArgb, const std::vector<Rect>& changed);

    // A position in window points (as SDL's mouse events give it) to logical coordinates.
    void toLogical(std::int32_t wx, std::int32_t wy, std::int32_t& lx, std::int32_t& ly) const;
    // SDL's id of the window (window events carry it).
    std::uint32_t id() const;
    // Milliseconds between two refreshes of the display the window is on (60 Hz when unknown),
    // as found at opening or by the last updateRefresh() (call it when the window has moved).
    std::int32_t refreshMs() const { return refreshMs_; }
    void updateRefresh();

private:
    // Where the picture goes on the window's surface as last seen.
    ViewPlacement placement() const;
    // Direct32 for the surface where it fits (lut_ emptied), else lut_ built for its format.
    void chooseConversion(SDL_Surface* s);

    SDL_Window* window_ = nullptr;
    std::int32_t picW_ = 0, picH_ = 0;
    std::int32_t refreshMs_ = 17;
    std::int32_t scale_ = 1;
    std::int32_t surfW_ = 1, surfH_ = 1; // the window surface's size in pixels
    SDL_Surface* shown_ = nullptr;       // the surface of the last present (not owned)
    std::int32_t shownW_ = 0, shownH_ = 0;
    std::uint32_t shownSurround_ = 0;
    std::uint32_t lutFormat_ = 0;
    std::vector<std::uint32_t> lut_; // RGB565 to the surface's pixel value; empty: computed
    std::vector<std::int32_t> cols_; // the picture column of each drawable column of the placement
};

} // namespace Osp::Sdl
