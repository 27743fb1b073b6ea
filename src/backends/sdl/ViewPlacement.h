#pragma once
// Where the window shows the application's picture: the largest whole multiple of the picture
// that fits the drawable area (pixels, not window points, so HiDPI screens get every pixel),
// or, when even one times does not fit, the largest 3:4 rectangle that does; centred, the rest
// filled with the surround colour. Positions in the drawable map back to logical coordinates
// through the inverse of that placement; points outside the picture give coordinates outside
// 0..w-1 / 0..h-1, which hit nothing.

#include <cstdint>

namespace Osp::Sdl {

class ViewPlacement {
public:
    ViewPlacement() = default;
    // The placement of a picW x picH picture in a drawW x drawH drawable.
    ViewPlacement(std::int32_t drawW, std::int32_t drawH, std::int32_t picW, std::int32_t picH);

    // The destination rectangle in drawable pixels.
    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t w() const { return w_; }
    std::int32_t h() const { return h_; }

    // Drawable pixel to logical coordinate (rounded toward minus infinity).
    std::int32_t toLogicalX(std::int32_t px) const;
    std::int32_t toLogicalY(std::int32_t py) const;

    // The window's starting size in points: the largest whole multiple of the picture, at most
    // scale times, that fits the usable area of the screen (room kept for the window's frame),
    // so that the picture fills the window without margins; scale times on an unknown screen
    // (usable size 0); when not even one times fits, the largest 3:4 size that does, never
    // below a quarter of the picture.
    static void initialWindowSize(std::int32_t usableW, std::int32_t usableH, std::int32_t picW, std::int32_t picH,
                                  std::int32_t scale, std::int32_t& w, std::int32_t& h);

    // The whole multiple for a display of dpi dots per inch: dpi / 96 rounded, 1 to 8 (1 for an
    // unknown or nonsensical dpi).
    static std::int32_t scaleForDpi(double dpi);

    // Room for a title bar and borders when choosing the starting size.
    static constexpr std::int32_t kFrameW = 16;
    static constexpr std::int32_t kFrameH = 48;

private:
    std::int32_t picW_ = 1, picH_ = 1;
    std::int32_t x_ = 0, y_ = 0, w_ = 1, h_ = 1;
};

} // namespace Osp::Sdl
