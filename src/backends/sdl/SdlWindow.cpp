#include "sdl/SdlWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef PARLOMAT_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Osp::Sdl {

namespace {

// The scale of a display where SDL leaves it to the program, as a whole multiple: the dots per
// inch the desktop asks for (X11's Xft.dpi resource, which GNOME, KDE and Xfce set from their
// scaling setting), else GDK_SCALE, else the display's physical dots per inch; over 96, rounded,
// 1 to 8 (1 when nothing is known).
std::int32_t displayScale(SDL_Window* window) {
    double dpi = 0;
#ifdef PARLOMAT_HAVE_X11
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
        if (char* rms = XResourceManagerString(wm.info.x11.display)) {
            XrmInitialize();
            XrmDatabase db = XrmGetStringDatabase(rms);
            char* type = nullptr;
            XrmValue v;
            if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &v) && v.addr) dpi = std::atof(v.addr);
            if (db) XrmDestroyDatabase(db);
        }
    }
#endif
    if (!(dpi > 0)) {
        const char* gdk = SDL_getenv("GDK_SCALE");
        if (gdk && std::atoi(gdk) > 0) dpi = 96.0 * std::atoi(gdk);
    }
    if (!(dpi > 0)) {
        float ddpi = 0, hdpi = 0, vdpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, &hdpi, &vdpi) == 0) dpi = hdpi;
    }
    return ViewPlacement::scaleForDpi(dpi);
}

// An RGB565 value's channels widened to 8 bits, as SDL_MapRGB takes them: each channel's high
// bits repeated into its low ones.
struct Rgb888 {
    std::uint32_t r, g, b;
    explicit Rgb888(std::uint32_t v) {
        r = (v >> 11) & 0x1F;
        g = (v >> 5) & 0x3F;
        b = v & 0x1F;
        r = r << 3 | r >> 2;
        g = g << 2 | g >> 4;
        b = b << 3 | b >> 2;
    }
};

// RGB565 to a 32-bit pixel of 8-bit channels, computed as SDL_MapRGB would (alpha opaque). A
// 256 KB table would do the same with a cache miss on nearly every pixel of a frame drawn now
// and then.
struct Direct32 {
    std::uint32_t rShift, gShift, bShift, alpha;
    static bool fits(const SDL_PixelFormat* f) {
        return f->BytesPerPixel == 4 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 && f->Rshift % 8 == 0 &&
               f->Gshift % 8 == 0 && f->Bshift % 8 == 0;
    }
    explicit Direct32(const SDL_PixelFormat* f)
        : rShift(f->Rshift), gShift(f->Gshift), bShift(f->Bshift), alpha(f->Amask) {}
    std::uint32_t operator()(std::uint32_t v) const {
        Rgb888 c(v);
        return alpha | c.r << rShift | c.g << gShift | c.b << bShift;
    }
};

// Draws the rectangle r of the picture, scaled as placed by p (cols: the picture column of each
// drawable column of the placement), into the surface, converted by Direct32 where the surface
// has 8-bit channels, else through the colour table; returns the surface pixels drawn (empty:
// none).
SDL_Rect drawRect(SDL_Surface* s, const ViewPlacement& p, const std::vector<std::int32_t>& cols,
                  const std::uint16_t* picture, std::int32_t picW, std::int32_t picH,
                  const std::vector<std::uint32_t>& lut, const SdlWindow::Rect& r) {
    // The drawable pixels x + i whose nearest picture column (floor(i * picW / w), as the pointer
    // maps back) lies in the rectangle, and the same for rows.
    auto first = [](std::int64_t s0, std::int64_t size, std::int64_t pic) {
        return static_cast<std::int32_t>((s0 * size + pic - 1) / pic);
    };
    std::int32_t i0 = first(r.x, p.w(), picW), i1 = first(r.x + r.w, p.w(), picW);
    std::int32_t j0 = first(r.y, p.h(), picH), j1 = first(r.y + r.h, p.h(), picH);
    // Clipped to the surface (the placement lies within it; this guards odd sizes).
    if (p.x() + i0 < 0) i0 = -p.x();
    if (p.y() + j0 < 0) j0 = -p.y();
    if (p.x() + i1 > s->w) i1 = s->w - p.x();
    if (p.y() + j1 > s->h) j1 = s->h - p.y();
    if (i0 >= i1 || j0 >= j1) return SDL_Rect{0, 0, 0, 0};
    const int bpp = s->format->BytesPerPixel;
    const std::size_t rowBytes = static_cast<std::size_t>(i1 - i0) * bpp;
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    const Direct32 direct(s->format);
    std::int32_t prevRow = -1;
    std::uint8_t* prevLine = nullptr;
    for (std::int32_t j = j0; j < j1; j++) {
        std::int32_t sy = static_cast<std::int32_t>(static_cast<std::int64_t>(j) * picH / p.h());
        std::uint8_t* line =
            base + static_cast<std::ptrdiff_t>(p.y() + j) * s->pitch + static_cast<std::ptrdiff_t>(p.x() + i0) * bpp;
        if (sy == prevRow) {
            std::memcpy(line, prevLine, rowBytes);
            continue;
        }
        const std::uint16_t* src = picture + static_cast<std::ptrdiff_t>(sy) * picW;
        if (lut.empty()) {
            auto* d = reinterpret_cast<std::uint32_t*>(line);
            for (std::int32_t i = i0; i < i1; i++) *d++ = direct(src[cols[i]]);
        } else if (bpp == 4) {
            auto* d = reinterpret_cast<std::uint32_t*>(line);
            for (std::int32_t i = i0; i < i1; i++) *d++ = lut[src[cols[i]]];
        } else {
            for (std::int32_t i = i0; i < i1; i++) {
                std::uint32_t v = lut[src[cols[i]]];
                std::memcpy(line + static_cast<std::ptrdiff_t>(i - i0) * bpp, &v, static_cast<std::size_t>(bpp));
            }
        }
        prevRow = sy;
        prevLine = line;
    }
    return SDL_Rect{p.x() + i0, p.y() + j0, i1 - i0, j1 - j0};
}

} // namespace

SdlWindow::~SdlWindow() {
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::open(const char* title, std::int32_t picW, std::int32_t picH, std::string& error) {
    picW_ = picW;
    picH_ = picH;
    const char* driver = SDL_GetCurrentVideoDriver();
    // X11 has a framebuffer of its own that takes rectangles (shared memory); SDL would otherwise
    // put an OpenGL texture behind the surface and send the whole window for every frame.
    if (driver && SDL_strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    scale_ = dw > pw ? 1 : displayScale(window_);
    std::int32_t w = 0, h = 0;
    ViewPlacement::initialWindowSize(usable.w, usable.h, picW, picH, 2 * scale_, w, h);
    std::int32_t minW = picW * scale_, minH = picH * scale_;
    if (minW > w || minH > h) {
        minW = w;
        minH = h;
    }
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window_);
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    surfW_ = s->w;
    surfH_ = s->h;
    // The minimum last: on X11 the window's surface and placing the window rewrite the size
    // hints the window manager reads.
    SDL_SetWindowMinimumSize(window_, minW, minH);
    updateRefresh();
    return true;
}

void SdlWindow::setIcon(const std::uint32_t* argb, std::int32_t w, std::int32_t h) {
    if (!window_) return;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

ViewPlacement SdlWindow::placement() const { return ViewPlacement(surfW_, surfH_, picW_, picH_); }

void SdlWindow::chooseConversion(SDL_Surface* s) {
    if (lutFormat_ == s->format->format) return; // 0 at first: no surface has that format
    lutFormat_ = s->format->format;
    if (Direct32::fits(s->format)) {
        lut_.clear(); // computed as drawn
        return;
    }
    lut_.resize(65536);
    for (std::uint32_t v = 0; v < 65536; v++) {
        Rgb888 c(v);
        lut_[v] = SDL_MapRGB(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b));
    }
}

void SdlWindow::present(const std::uint16_t* picture, std::uint32_t surroundArgb) {
    present(picture, surroundArgb, std::vector<Rect>{Rect{0, 0, picW_, picH_}});
}

void SdlWindow::present(const std::uint16_t* picture, std::uint32_t surroundArgb, const std::vector<Rect>& changed) {
    if (!window_) return;
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || s->format->BytesPerPixel < 2) return;
    chooseConversion(s);
    bool whole = s != shown_ || s->w != shownW_ || s->h != shownH_ || surroundArgb != shownSurround_ ||
                 (changed.size() == 1 && changed[0].w == picW_ && changed[0].h == picH_);
    surfW_ = s->w;
    surfH_ = s->h;
    ViewPlacement p = placement();
    if (static_cast<std::int32_t>(cols_.size()) != p.w() || whole) {
        cols_.resize(static_cast<std::size_t>(p.w()));
        for (std::int32_t i = 0; i < p.w(); i++)
            cols_[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(static_cast<std::int64_t>(i) * picW_ / p.w());
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    std::vector<SDL_Rect> rects;
    if (whole) {
        SDL_FillRect(
            s, nullptr,
            SDL_MapRGB(s->format, (surroundArgb >> 16) & 0xFF, (surroundArgb >> 8) & 0xFF, surroundArgb & 0xFF));
        drawRect(s, p, cols_, picture, picW_, picH_, lut_, Rect{0, 0, picW_, picH_});
    } else {
        for (const Rect& r : changed) {
            SDL_Rect d = drawRect(s, p, cols_, picture, picW_, picH_, lut_, r);
            if (d.w > 0) rects.push_back(d);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
    shown_ = s;
    shownW_ = s->w;
    shownH_ = s->h;
    shownSurround_ = surroundArgb;
}

void SdlWindow::toLogical(std::int32_t wx, std::int32_t wy, std::int32_t& lx, std::int32_t& ly) const {
    // The surface is in drawable pixels (more than the window's points on HiDPI screens).
    int ww = 1, wh = 1, dw = surfW_, dh = surfH_;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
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
    SDL_GetWindowSizeInPixels(window_, &a, &b);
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
    refreshMs_ = (1000 + rate - 1) / rate;
}

} // namespace Osp::Sdl
