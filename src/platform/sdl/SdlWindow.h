#pragma once
// The application's desktop window: an SDL window and renderer that show the 240 x 320 RGB565
// picture placed by ViewPlacement (whole multiples where they fit, nearest neighbour, centred on
// the surround colour), at the drawable's full pixel resolution on HiDPI screens. SDL's video
// subsystem must be running.
//
// The display's scale: where SDL gives the window more pixels than points (Wayland, macOS), the
// drawable's pixel density does it by itself; where points are pixels (X11), the display's
// dots per inch over 96, rounded (Xft.dpi 192 at 200 %), multiply the starting size and the
// minimum, so that a 4K screen at 200 % shows the picture as large as a 1080p screen does.

#include <cstdint>
#include <string>

#include "sdl/ViewPlacement.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace Osp::Sdl {

class SdlWindow {
public:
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
    // Shows the picture (rows of picW RGB565 pixels) on the surround colour (0xAARRGGBB).
    void present(const std::uint16_t* picture, std::uint32_t surroundArgb);

    // A position in window points (as SDL's mouse events give it) to logical coordinates.
    void toLogical(std::int32_t wx, std::int32_t wy, std::int32_t& lx, std::int32_t& ly) const;
    // SDL's id of the window (window events carry it).
    std::uint32_t id() const;
    // Milliseconds between two refreshes of the display the window is on (60 Hz when unknown),
    // as found at opening or by the last updateRefresh() (call it when the window has moved).
    std::int32_t refreshMs() const { return refreshMs_; }
    void updateRefresh();

private:
    ViewPlacement placement() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::int32_t picW_ = 0, picH_ = 0;
    std::int32_t refreshMs_ = 17;
    std::int32_t scale_ = 1;
};

} // namespace Osp::Sdl
