/*
 * Owns the SDL window, renderer and streaming texture that put the picture on screen. open()
 * creates them and settles the display scale, sizes and refresh interval; present() then uploads
 * and draws a frame. Drawing and pointer conversion both go through placement(), computed afresh
 * from the current output size, so they agree after a resize without any stored layout.
 */
#include "sdl/SdlWindow.h"

#include <SDL.h>

#include <cmath>

namespace Osp::Sdl {

namespace {

// The scale of a display where SDL leaves it to the program: its dots per inch over 96,
// rounded, at least 1 (1 when SDL does not know them).
std::int32_t displayScale(int display) {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    // The horizontal value decides: 192 gives 2, and 144 gives 1.5, rounded to 2. Results are held
    // to 1 to 8.
    if (SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0 || !(hdpi > 0)) return 1;
    long k = std::lround(hdpi / 96.0f);
    return k < 1 ? 1 : k > 8 ? 8 : static_cast<std::int32_t>(k);
}

} // namespace

// Goes from dependent to owner, since the texture belongs to the renderer and the renderer to the
// window. The null checks cover an open() that failed midway.
SdlWindow::~SdlWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::open(const char* title, std::int32_t picW, std::int32_t picH, std::string& error) {
    picW_ = picW;
    picH_ = picH;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    // A window opened hidden first tells whether SDL gives it more pixels than points.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picW, picH,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    int pw = 0, ph = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &pw, &ph);
    SDL_GetWindowSizeInPixels(window_, &dw, &dh);
    // More pixels than points means SDL already scales, so a further factor would enlarge the
    // window twice.
    scale_ = dw > pw ? 1 : displayScale(SDL_GetWindowDisplayIndex(window_));
    std::int32_t w = 0, h = 0;
    ViewPlacement::initialWindowSize(usable.w, usable.h, picW, picH, 2 * scale_, w, h);
    std::int32_t minW = picW * scale_, minH = picH * scale_;
    // If either side of the minimum exceeds the starting size, both are replaced, which keeps the
    // two sides in step. At scale 2 a 240 x 320 picture wants 480 x 640; a window starting at 240
    // x 320 takes that as its minimum instead.
    if (minW > w || minH > h) {
        minW = w;
        minH = h;
    }
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    // After the position: on X11 placing the window rewrites the size hints.
    SDL_SetWindowMinimumSize(window_, minW, minH);
    // Shown only now, so the provisional size it was created with is never seen.
    SDL_ShowWindow(window_);
    // No vertical sync: presenting must never hold up the application's work; the host presents
    // at most once per refresh by itself.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, picW, picH);
    // Catches a missing renderer too, because the texture is then never created. Whatever was made
    // stays in the members for the destructor.
    if (!texture_) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    updateRefresh();
    return true;
}

void SdlWindow::setIcon(const std::uint32_t* argb, std::int32_t w, std::int32_t h) {
    if (!window_) return;
    // The surface borrows the caller's pixels, which is why the const is cast away; SDL copies
    // them for the icon, so they need not outlive this call.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

ViewPlacement SdlWindow::placement() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
    return ViewPlacement(w, h, picW_, picH_);
}

void SdlWindow::present(const std::uint16_t* picture, std::uint32_t surroundArgb) {
    if (!texture_) return;
    // The pitch is in bytes, two per RGB565 pixel: 480 for a 240-pixel row.
    SDL_UpdateTexture(texture_, nullptr, picture, picW_ * 2);
    SDL_SetRenderDrawColor(renderer_, (surroundArgb >> 16) & 0xFF, (surroundArgb >> 8) & 0xFF, surroundArgb & 0xFF,
                           0xFF);
    SDL_RenderClear(renderer_);
    ViewPlacement p = placement();
    SDL_Rect dst{p.x(), p.y(), p.w(), p.h()};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void SdlWindow::toLogical(std::int32_t wx, std::int32_t wy, std::int32_t& lx, std::int32_t& ly) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0) {
        dw = ww;
        dh = wh;
    }
    // Both sizes are divisors below, so neither may be 0.
    ww = ww > 0 ? ww : 1;
    wh = wh > 0 ? wh : 1;
    // Window points to drawable pixels: the centre of the point's pixels.
    std::int64_t px = (static_cast<std::int64_t>(wx) * dw + dw / (2 * ww)) / ww;
    std::int64_t py = (static_cast<std::int64_t>(wy) * dh + dh / (2 * wh)) / wh;
    ViewPlacement p = placement();
    lx = p.toLogicalX(static_cast<std::int32_t>(px));
    ly = p.toLogicalY(static_cast<std::int32_t>(py));
}

void SdlWindow::setFullscreen(bool on) {
    if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

SdlWindow::Info SdlWindow::info() const {
    Info i{fullscreen(), 0, 0, 0, 0, 0, 0, scale_};
    if (!window_) return i;
    int a = 0, b = 0;
    SDL_GetWindowSize(window_, &a, &b);
    i.w = a;
    i.h = b;
    SDL_GetWindowMinimumSize(window_, &a, &b);
    i.minW = a;
    i.minH = b;
    // Without a renderer size, the drawable is reported as the window size in points.
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &a, &b) != 0) SDL_GetWindowSize(window_, &a, &b);
    i.drawW = a;
    i.drawH = b;
    return i;
}

std::uint32_t SdlWindow::id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void SdlWindow::updateRefresh() {
    SDL_DisplayMode mode;
    int rate = 0;
    if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0) rate = mode.refresh_rate;
    if (rate <= 0) rate = 60;
    // Rounded up to whole milliseconds, so the interval is never shorter than a refresh: 60 Hz
    // gives 1059 / 60 = 17, and 144 Hz gives 1143 / 144 = 7.
    refreshMs_ = (1000 + rate - 1) / rate;
}

} // namespace Osp::Sdl
