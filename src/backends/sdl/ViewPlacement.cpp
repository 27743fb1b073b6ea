/*
 * Works out where a picture lies in a drawable, maps drawable pixels back to the picture, and
 * picks a window's scale and starting size. The constructor fixes the rectangle once, and
 * toLogicalX() and toLogicalY() invert it from the stored numbers. Both placement and starting
 * size fall back on fitAspect() when not even one whole multiple fits.
 */
#include "sdl/ViewPlacement.h"

#include <algorithm>
#include <cmath>

namespace Osp::Sdl {

namespace {

// a / b rounded toward minus infinity, b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Plain division would turn -1 / 2 into 0, putting a pixel left of the picture in column 0;
    // this gives -1.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The largest rectangle of the picture's aspect within w x h (at least 1 x 1).
void fitAspect(std::int32_t w, std::int32_t h, std::int32_t picW, std::int32_t picH, std::int32_t& outW,
               std::int32_t& outH) {
    // Compares the aspects without fractions: 200 x 300 for a 240 x 320 picture gives 64000 <=
    // 72000, so the width limits and the result is 200 x 266.
    if (static_cast<std::int64_t>(w) * picH <= static_cast<std::int64_t>(h) * picW) {
        outW = w;
        outH = static_cast<std::int32_t>(static_cast<std::int64_t>(w) * picH / picW);
    } else {
        outH = h;
        outW = static_cast<std::int32_t>(static_cast<std::int64_t>(h) * picW / picH);
    }
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
}

} // namespace

ViewPlacement::ViewPlacement(std::int32_t drawW, std::int32_t drawH, std::int32_t picW, std::int32_t picH)
    : picW_(std::max(picW, 1)), picH_(std::max(picH, 1)) {
    drawW = std::max(drawW, 1);
    drawH = std::max(drawH, 1);
    // A 1000 x 700 drawable and a 240 x 320 picture give min(4, 2) = 2: 480 x 640 at (260, 30).
    std::int32_t scale = std::min(drawW / picW_, drawH / picH_);
    if (scale >= 1) {
        w_ = picW_ * scale;
        h_ = picH_ * scale;
    } else {
        fitAspect(drawW, drawH, picW_, picH_, w_, h_);
    }
    x_ = (drawW - w_) / 2;
    y_ = (drawH - h_) / 2;
}

std::int32_t ViewPlacement::toLogicalX(std::int32_t px) const {
    return static_cast<std::int32_t>(floorDiv((static_cast<std::int64_t>(px) - x_) * picW_, w_));
}

std::int32_t ViewPlacement::toLogicalY(std::int32_t py) const {
    return static_cast<std::int32_t>(floorDiv((static_cast<std::int64_t>(py) - y_) * picH_, h_));
}

std::int32_t ViewPlacement::scaleForDpi(double dpi) {
    // Written as a negation so that NaN also gives 1.
    if (!(dpi > 0) || dpi > 96.0 * 8) return dpi > 0 ? 8 : 1;
    long k = std::lround(dpi / 96.0);
    return k < 1 ? 1 : static_cast<std::int32_t>(k);
}

void ViewPlacement::initialWindowSize(std::int32_t usableW, std::int32_t usableH, std::int32_t picW, std::int32_t picH,
                                      std::int32_t scale, std::int32_t& w, std::int32_t& h) {
    std::int32_t roomW = usableW - kFrameW, roomH = usableH - kFrameH;
    scale = std::max(scale, 1);
    if (usableW <= 0 || usableH <= 0) {
        w = picW * scale;
        h = picH * scale;
        return;
    }
    // With 1920 x 1080 usable and scale 4, the room is 1904 x 1032; 4 and 1280 rows are too tall,
    // 3 gives 720 x 960.
    for (std::int32_t k = scale; k >= 1; k--) {
        if (picW * k <= roomW && picH * k <= roomH) {
            w = picW * k;
            h = picH * k;
            return;
        }
    }
    // The quarter keeps both sizes positive when the frame takes up all the room.
    fitAspect(std::max(roomW, picW / 4), std::max(roomH, picH / 4), picW, picH, w, h);
}

} // namespace Osp::Sdl
