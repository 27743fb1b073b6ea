/*
 * Draws the selected effect's picture at rest, under a drag and during the animated step to its
 * neighbour. init() must run first, once the header and the effect list exist, because the other
 * methods read bounds and numFxs. A step goes through initScroll(), which picks the target and
 * builds the blurred strip, then through up to three timed frames, and only then changes the
 * selection. Drag and step share dragOffset, which lets the step leave out ground the drag has
 * covered.
 */
#include "Scroller.h"

#include "Fx.h"
#include "G.h"
#include "Header.h"
#include "Main.h"
#include "events/Tf.h"
#include "fmk/GnoArray.h"
#include "painters/PaImage.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/ImageOps.h"
#include "pixels/PixProps.h"
#include "resources/Res.h"
#include "voice/FxTable.h"

Bounds* Scroller::bounds = nullptr;
std::int32_t Scroller::scrollImgId = Res::Null;
std::int32_t Scroller::numFxs = 0;
std::int32_t Scroller::cFxIndex = 0;
std::int32_t Scroller::nFxIndex = 0;
bool Scroller::left = false;
std::int32_t Scroller::dragOffset = 0;
bool Scroller::liveOnly = false;
std::int32_t Scroller::floorY = 0;

namespace {

// Clears the lowest bit of each channel, so that the shift in half() cannot push it into the
// channel below. Two halves then never carry over: 0xFF gives 0x7F, and 0x7F + 0x7F = 0xFE.
constexpr std::uint32_t HALF_MASK = ~0x01010101u;

inline std::uint32_t half(std::uint32_t p) { return (p & HALF_MASK) >> 1; }

// Copies the picture of effect fx into the strip, its band at x offset bandX.
void copyPicture(AppImage* strip, std::int32_t fx, std::int32_t bandX) {
    PaImage* pic = G::fxs[fx]->pic;
    AppImage* img = Res::getImage(pic->getImage());
    if (img == nullptr || img->w <= 0) return;
    // The picture's row counted from the top of the strip. A picture that would stick out above or
    // below is left out whole, and its half of the band stays transparent.
    std::int32_t y = pic->getY() - Scroller::bounds->y;
    if (y < 0 || y + img->h > strip->h) return;
    ImageOps::copyWidth16To1(img, strip, bandX + pic->getX(), y);
}

// The three blur passes over one row of n pixels.
void blurRow(std::uint32_t* p, std::int32_t n) {
    // The row changes in place, so p[i - 1] is already blurred here and a bright pixel leaves a
    // trail to the right: 0, 128, 0, 0 becomes 0, 64, 32, 16. The next pass does the same to the
    // left; the last mixes three quarters of each pixel with a quarter of its left neighbour.
    for (std::int32_t i = 0; i < n; i++) p[i] = half(p[i]) + half(p[i > 0 ? i - 1 : i]);
    for (std::int32_t i = n - 1; i >= 0; i--) p[i] = half(p[i]) + half(p[i < n - 1 ? i + 1 : i]);
    std::uint32_t prevOld = p[0];
    for (std::int32_t i = 0; i < n; i++) {
        std::uint32_t old = p[i];
        std::uint32_t q = i > 0 ? p[i - 1] : prevOld;
        p[i] = half(old) + half(half(old) + half(q));
    }
}

inline std::uint32_t channel(std::uint32_t p, std::int32_t shift) { return (p >> shift) & 0xFF; }

// The pixel k sixteenths of the way from a to b.
std::uint32_t lerp16(std::uint32_t a, std::uint32_t b, std::int32_t k) {
    auto rb = [&](std::int32_t s) {
        return static_cast<std::uint32_t>(
            ((16 - k) * static_cast<std::int32_t>(channel(a, s)) + k * static_cast<std::int32_t>(channel(b, s))) / 16);
    };
    // Alpha and green round the step before multiplying it, red and blue divide at the end: from 0
    // to 40 at k = 8 the first two give 16, the others 20. A colour can so exceed its alpha
    // slightly, and over() clamps the sum.
    auto ag = [&](std::int32_t s) {
        std::int32_t ca = static_cast<std::int32_t>(channel(a, s));
        std::int32_t step = (static_cast<std::int32_t>(channel(b, s)) - ca) / 16;
        return static_cast<std::uint32_t>(ca + k * step);
    };
    return ag(24) << 24 | rb(16) << 16 | ag(8) << 8 | rb(0);
}

// A premultiplied colour over an opaque background pixel.
std::uint32_t over(std::uint32_t src, std::uint32_t bg) {
    // Counting from 256 keeps the background exact under a transparent pixel (v * 256 >> 8 is v),
    // while alpha 255 leaves the factor 1, which shifts down to 0.
    std::uint32_t inv = 256 - (src >> 24);
    std::uint32_t out = 0xFF000000u;
    for (std::int32_t s = 0; s <= 16; s += 8) {
        std::uint32_t c = channel(src, s) + ((channel(bg, s) * inv) >> 8);
        if (c > 255) c = 255;
        out |= c << s;
    }
    return out;
}

// The area above the screen's own rows: where the frames paint.
Bounds frameArea() {
    const Bounds* b = Scroller::bounds;
    std::int32_t bottom = b->y + b->h < Scroller::floorY ? b->y + b->h : Scroller::floorY;
    return Bounds(b->x, b->y, b->w, bottom > b->y ? bottom - b->y : 0);
}

// How effect fx's picture is drawn: dimmed when only live effects count and it is not one.
PixProps* lookOf(std::int32_t fx) {
    static PixProps dim(256, 0, 96);
    return Scroller::liveOnly && !FxTable::availableLive(fx) ? &dim : nullptr;
}

} // namespace

std::int32_t Scroller::neighbour(std::int32_t from, bool toLeft) {
    for (std::int32_t i = 1; i < numFxs; i++) {
        // % keeps the sign of a negative number, hence the added numFxs: with 10 effects, one step
        // left of 0 gives -1, then 9.
        std::int32_t fx = ((toLeft ? from - i : from + i) % numFxs + numFxs) % numFxs;
        if (!liveOnly || FxTable::availableLive(fx)) return fx;
    }
    return from;
}

void Scroller::static_dtor() {
    delete bounds;
    bounds = nullptr;
}

void Scroller::init() {
    delete bounds;
    std::int32_t top = Bounds::get(Header::bounds, Bounds::BOTTOM) + 1;
    std::int32_t bottom = Bounds::get(G::piMicOverlay, Bounds::BOTTOM);
    bounds = new Bounds(0, top, G::scrB->w, bottom - top + 1);
    // For a screen 240 wide this is 31: 30 pixels for the 480 columns of the band, and one more so
    // that a pixel of the window has a right neighbour to blend with.
    scrollImgId = Res::addImage((G::scrB->w >> 3) + 1, bounds->h);
    numFxs = arrLen(G::fxs);
    cFxIndex = nFxIndex = 0;
    left = false;
    dragOffset = 0;
    liveOnly = false;
    floorY = bounds->y + bounds->h;
}

void Scroller::paint(bool withBg) {
    dragOffset = 0;
    Bounds area = frameArea();
    if (withBg) Main::paintBg(&area, nullptr);
    G::fxs[G::getCurrFx()]->pic->paintOn(G::scr, 0, 0, &area, lookOf(G::getCurrFx()));
}

namespace {

// How far the slide's frame t has carried the pictures, in logical pixels towards the step's
// side: where the window of the strip starts in the band, counted from the picture at rest.
std::int32_t slideProgress(std::int32_t t, bool toLeft) {
    AppImage* strip = Res::getImage(Scroller::scrollImgId);
    std::int32_t sw = strip ? strip->w : 0;
    std::int32_t p = toLeft ? 1024 - t : t;
    // With a strip of 31 pixels and a screen 240 wide, a step to the right has its frames at 48,
    // 128 and 208, a step to the left at 32, 112 and 192. The formula must stay the same as the
    // window's start in paint(withBg, t).
    std::int32_t at = 16 * (((sw / 3) * p >> 10) + sw / 8);
    return toLeft ? G::scrB->w - at : at;
}

} // namespace

std::int32_t Scroller::followGap() { return G::scrB->w * 2 / 3; }

void Scroller::scroll(bool toLeft) {
    // A drag towards the step has carried the pictures part of the way already: the frames
    // that lie no further on (as parts of the way) are left out.
    std::int32_t done = toLeft ? dragOffset : -dragOffset;
    dragOffset = 0;
    Header::set(true, false, toLeft, !toLeft);
    Header::paint(true);
    initScroll(toLeft);
    for (std::int32_t t = 0; t <= 1024; t += 512) {
        // Compares progress / screen width with done / followGap() without dividing. On a width of
        // 240 the gap is 160: after a drag of 60 towards the step, frame 0 (48 * 160 = 7680) is
        // not beyond 60 * 240 = 14400 and is skipped, frame 512 (20480) is shown.
        if (slideProgress(t, toLeft) * followGap() <= done * G::scrB->w) continue;
        paint(true, t);
        Tf::flush();
    }
    // Not earlier: initScroll() starts from the old selection, while the paint at rest below reads
    // the new one.
    G::setCurrFx(nFxIndex);
    Header::set(true, true, false, false);
    Header::paint(true);
    paint(true);
    Tf::flush();
}

void Scroller::follow(std::int32_t dx) {
    std::int32_t w = G::scrB->w;
    if (dx > w) dx = w;
    if (dx < -w) dx = -w;
    if (dx == dragOffset) return;
    dragOffset = dx;
    Bounds area = frameArea();
    if (dx == 0) {
        paint(true);
        Tf::flush(&area);
        return;
    }
    std::int32_t cur = G::getCurrFx();
    std::int32_t nb = neighbour(cur, dx > 0);
    Main::paintBg(&area, nullptr);
    G::fxs[cur]->pic->paintOn(G::scr, dx, 0, &area, lookOf(cur));
    G::fxs[nb]->pic->paintOn(G::scr, dx > 0 ? dx - followGap() : dx + followGap(), 0, &area, lookOf(nb));
    G::piMicOverlay->paintOn(G::scr, 0, 0, &area, nullptr);
    G::piWheelsOverlay->paintOn(G::scr, 0, 0, &area, nullptr);
    Tf::flush(&area);
}

void Scroller::slideBack() {
    // Kept aside because follow() overwrites dragOffset: from 90 the frames stand at 60, 30 and 0.
    std::int32_t from = dragOffset;
    for (std::int32_t i = 2; i >= 0; i--) follow(from * i / 3);
}

void Scroller::initScroll(bool toLeft) {
    left = toLeft;
    AppImage* strip = Res::getImage(scrollImgId);
    if (strip == nullptr) return;
    strip->set(0u);
    std::int32_t cur = G::getCurrFx();
    std::int32_t nxt = neighbour(cur, toLeft);
    cFxIndex = cur;
    nFxIndex = nxt;
    std::int32_t sw = G::scrB->w;
    // The target lies on the side the step goes to. For a step to the left, paint() runs the
    // window backwards, so it starts nearer the current picture either way.
    copyPicture(strip, cur, toLeft ? sw : 0);
    copyPicture(strip, nxt, toLeft ? 0 : sw);
    for (std::int32_t r = strip->h - 1; r >= 0; r--) blurRow(strip->pixels + r * strip->w, strip->w);
}

void Scroller::paint(bool withBg, std::int32_t t) {
    AppImage* strip = Res::getImage(scrollImgId);
    AppImage* bg = Res::getImage(G::piBg->getImage());
    if (strip == nullptr || bg == nullptr) return;
    std::int32_t p = left ? 1024 - t : t;
    Bounds area = frameArea();
    if (withBg) Main::paintBg(&area, nullptr);
    std::int32_t sw = strip->w;
    std::int32_t start = ((sw / 3) * p >> 10) + sw / 8;
    std::int32_t span = sw >> 1;
    for (std::int32_t r = 0; r < strip->h; r++) {
        std::int32_t y = bounds->y + r;
        if (y < 0 || y >= G::scr->h || y >= bg->h || y >= floorY) continue;
        const std::uint32_t* row = strip->pixels + r * sw;
        for (std::int32_t i = start; i < start + span && i + 1 < sw; i++) {
            for (std::int32_t k = 0; k < 16; k++) {
                std::int32_t x = 16 * (i - start) + k;
                if (x >= G::scr->w || x >= bg->w) continue;
                std::uint32_t src = lerp16(row[i], row[i + 1], k);
                // Composed over the background image itself, not over what the back buffer holds,
                // so one frame does not build up on the last.
                G::scr->pixels[y * G::scr->w + x] = over(src, bg->pixels[y * bg->w + x]);
            }
        }
    }
    G::piMicOverlay->paintOn(G::scr, 0, 0, &area, nullptr);
    G::piWheelsOverlay->paintOn(G::scr, 0, 0, &area, nullptr);
}
