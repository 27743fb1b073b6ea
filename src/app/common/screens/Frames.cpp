#include "Frames.h"

#include <cstring>
#include <memory>
#include <vector>

#include "G.h"
#include "Osp/Graphics/Bitmap.h"
#include "SilentQuestion.h"
#include "VolumeOverlay.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "fmk/CanvasGraphics.h"
#include "pixels/AppImage.h"

Frames::Frames() : bitmap_(new Osp::Graphics::Bitmap()), graphics_(nullptr) {
    bitmap_->Construct(PIC_W, PIC_H, Osp::Graphics::BITMAP_PIXEL_FORMAT_RGB565);
    Osp::Graphics::BufferInfo info;
    bitmap_->Lock(info);
    graphics_ = new CanvasGraphics(static_cast<unsigned char*>(info.pPixels), PIC_W, PIC_H);
    bitmap_->Unlock();
    next_.assign(static_cast<std::size_t>(PIC_W) * PIC_H, 0);
    nextGraphics_ = new CanvasGraphics(reinterpret_cast<unsigned char*>(next_.data()), PIC_W, PIC_H);
    TfCanvas::setFlushHook(&Frames::onFlush, this);
}

Frames::~Frames() {
    TfCanvas::setFlushHook(nullptr, nullptr);
    delete nextGraphics_;
    delete graphics_;
    delete bitmap_;
}

void Frames::beginRun() {
    inRun_ = true;
    flushedAreas_.clear();
}

void Frames::endRun() { inRun_ = false; }

const std::uint16_t* Frames::picture() const { return bitmap_->GetPixels(); }

void Frames::onFlush(void* self, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    auto* gi = static_cast<Frames*>(self);
    // Converting the back buffer may flush itself (the silent-mode question is drawn on a flush).
    if (!gi->inRun_ || gi->inFlush_ || !gi->presenter_ || Tf::canvas == nullptr) return;
    gi->inFlush_ = true;
    gi->flushFrame(Rect{x, y, w, h});
    gi->inFlush_ = false;
}

void Frames::convertArea(CanvasGraphics* g, const Rect& a) {
    AppImage* scr = Tf::getScreen();
    if (VolumeOverlay::visible()) {
        // As AppPaintPicture shows it: the volume over a copy of the back buffer.
        AppImage copy(scr);
        VolumeOverlay::paint();
        g->drawRGB(scr->pixels, a.y * scr->w + a.x, scr->w, a.x, a.y, a.w, a.h, false);
        if (g == graphics_) keepConverted(scr, a);
        scr->set(&copy);
        return;
    }
    g->drawRGB(scr->pixels, a.y * scr->w + a.x, scr->w, a.x, a.y, a.w, a.h, false);
    if (g == graphics_) keepConverted(scr, a);
}

void Frames::markWritten(std::int32_t y, std::int32_t h) {
    for (std::int32_t i = y; i < y + h; i++) written_[static_cast<std::size_t>(i)] = true;
}

void Frames::keepConverted(const AppImage* scr, const Rect& a) {
    markWritten(a.y, a.h);
    if (!convertedValid_) return;
    for (std::int32_t y = a.y; y < a.y + a.h; y++)
        std::memcpy(converted_.data() + y * PIC_W + a.x, scr->pixels + y * PIC_W + a.x,
                    static_cast<std::size_t>(a.w) * sizeof(std::uint32_t));
}

void Frames::convertChanged(AppImage* scr) {
    // The picture is the conversion of converted_: only what differs from it is converted again,
    // in bands of rows as wide as their changes.
    const std::uint32_t* px = scr->pixels;
    std::uint32_t* old = converted_.data();
    std::int32_t bandY = -1, bandX0 = 0, bandX1 = 0;
    auto flushBand = [&](std::int32_t yEnd) {
        if (bandY < 0) return;
        Rect r{bandX0, bandY, bandX1 - bandX0, yEnd - bandY};
        graphics_->drawRGB(px, r.y * PIC_W + r.x, PIC_W, r.x, r.y, r.w, r.h, false);
        markWritten(r.y, r.h);
        for (std::int32_t y = r.y; y < r.y + r.h; y++)
            std::memcpy(old + y * PIC_W + r.x, px + y * PIC_W + r.x,
                        static_cast<std::size_t>(r.w) * sizeof(std::uint32_t));
        bandY = -1;
    };
    for (std::int32_t y = 0; y < PIC_H; y++) {
        const std::uint32_t* a = px + y * PIC_W;
        const std::uint32_t* b = old + y * PIC_W;
        if (std::memcmp(a, b, PIC_W * sizeof(std::uint32_t)) == 0) {
            flushBand(y);
            continue;
        }
        std::int32_t x0 = 0, x1 = PIC_W;
        while (a[x0] == b[x0]) x0++;
        while (a[x1 - 1] == b[x1 - 1]) x1--;
        if (bandY < 0) {
            bandY = y;
            bandX0 = x0;
            bandX1 = x1;
        } else {
            bandX0 = x0 < bandX0 ? x0 : bandX0;
            bandX1 = x1 > bandX1 ? x1 : bandX1;
        }
    }
    flushBand(PIC_H);
}

bool Frames::changedSince(const Rect& a) {
    if (convertedValid_ && !VolumeOverlay::visible()) {
        // Back buffer pixels the same as those last converted give the same picture.
        const AppImage* scr = Tf::getScreen();
        bool same = true;
        for (std::int32_t y = a.y; y < a.y + a.h && same; y++)
            same = std::memcmp(scr->pixels + y * PIC_W + a.x, converted_.data() + y * PIC_W + a.x,
                               static_cast<std::size_t>(a.w) * sizeof(std::uint32_t)) == 0;
        if (same) return false;
    }
    convertArea(nextGraphics_, a);
    const std::uint16_t* pic = bitmap_->GetPixels();
    for (std::int32_t y = a.y; y < a.y + a.h; y++)
        if (std::memcmp(next_.data() + y * PIC_W + a.x, pic + y * PIC_W + a.x, a.w * sizeof(std::uint16_t)) != 0)
            return true;
    return false;
}

void Frames::flushFrame(Rect a) {
    // The question and the wrong-orientation hook are drawn over the screen by paint(): the
    // host's picture after the iteration shows them.
    AppImage* scr = Tf::getScreen();
    if (SilentQuestion::isUp() || TfCanvas::wrongRes || scr == nullptr || scr->w != PIC_W || scr->h != PIC_H) return;
    std::int32_t x1 = a.x + a.w < PIC_W ? a.x + a.w : PIC_W, y1 = a.y + a.h < PIC_H ? a.y + a.h : PIC_H;
    a.x = a.x > 0 ? a.x : 0;
    a.y = a.y > 0 ? a.y : 0;
    a.w = x1 - a.x;
    a.h = y1 - a.y;
    if (a.w <= 0 || a.h <= 0) return;
    // What this event flushed before and has painted over since is shown first.
    for (const Rect& f : flushedAreas_) {
        if (!changedSince(f)) continue;
        presenter_();
        flushedAreas_.clear();
        break;
    }
    convertArea(graphics_, a);
    constexpr std::size_t MAX_AREAS = 8;
    if (flushedAreas_.size() < MAX_AREAS) {
        flushedAreas_.push_back(a);
    } else {
        flushedAreas_.assign(1, Rect{0, 0, PIC_W, PIC_H});
    }
}

void Frames::paint() {
    if (Tf::canvas == nullptr) return;
    Osp::Graphics::BufferInfo info;
    bitmap_->Lock(info);
    AppImage* scr = Tf::getScreen();
    // The plain case, the back buffer as it is, converts only what changed since it was last
    // converted; the question, the wrong-orientation hook and an empty canvas go the canvas's way.
    bool plain = !TfCanvas::wrongRes && !SilentQuestion::isUp() && scr != nullptr && scr == G::scr && scr->w == PIC_W &&
                 scr->h == PIC_H;
    bool overlay = VolumeOverlay::visible() && G::scr != nullptr;
    // Over a copy: the overlay never stays in the back buffer.
    std::unique_ptr<AppImage> copy(overlay ? new AppImage(G::scr) : nullptr);
    if (overlay) VolumeOverlay::paint();
    if (!plain) {
        Tf::canvas->paint(graphics_);
        markWritten(0, PIC_H);
        convertedValid_ = false;
    } else if (convertedValid_) {
        convertChanged(scr);
    } else {
        Tf::canvas->paint(graphics_);
        markWritten(0, PIC_H);
        converted_.assign(scr->pixels, scr->pixels + static_cast<std::size_t>(PIC_W) * PIC_H);
        convertedValid_ = true;
    }
    if (overlay) G::scr->set(copy.get());
    bitmap_->Unlock();
}

std::vector<Frames::Rect> Frames::takeChanges() {
    const std::uint16_t* pic = bitmap_->GetPixels();
    std::vector<Rect> bands;
    if (taken_.empty()) {
        taken_.assign(pic, pic + static_cast<std::size_t>(PIC_W) * PIC_H);
        written_.assign(PIC_H, false);
        bands.push_back(Rect{0, 0, PIC_W, PIC_H});
        return bands;
    }
    // Rows a few apart go into one band: fewer, slightly larger uploads.
    constexpr std::int32_t JOIN_GAP = 8;
    for (std::int32_t y = 0; y < PIC_H; y++) {
        if (!written_[static_cast<std::size_t>(y)]) continue;
        written_[static_cast<std::size_t>(y)] = false;
        const std::uint16_t* a = pic + y * PIC_W;
        std::uint16_t* b = taken_.data() + y * PIC_W;
        if (std::memcmp(a, b, PIC_W * sizeof(std::uint16_t)) == 0) continue;
        std::int32_t x0 = 0, x1 = PIC_W;
        while (a[x0] == b[x0]) x0++;
        while (a[x1 - 1] == b[x1 - 1]) x1--;
        std::memcpy(b + x0, a + x0, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint16_t));
        if (!bands.empty() && y - (bands.back().y + bands.back().h) < JOIN_GAP) {
            Rect& r = bands.back();
            std::int32_t l = r.x < x0 ? r.x : x0;
            std::int32_t rt = r.x + r.w > x1 ? r.x + r.w : x1;
            r = Rect{l, r.y, rt - l, y + 1 - r.y};
        } else {
            bands.push_back(Rect{x0, y, x1 - x0, 1});
        }
    }
    // Too many bands: the last ones become one.
    while (bands.size() > static_cast<std::size_t>(MAX_CHANGES)) {
        Rect b = bands.back();
        bands.pop_back();
        Rect& r = bands.back();
        std::int32_t l = r.x < b.x ? r.x : b.x;
        std::int32_t rt = r.x + r.w > b.x + b.w ? r.x + r.w : b.x + b.w;
        r = Rect{l, r.y, rt - l, b.y + b.h - r.y};
    }
    return bands;
}
