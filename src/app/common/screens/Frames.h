#pragma once
// The picture the host shows: the back buffer converted into a 240 x 320 RGB565 picture, the
// rows that changed since the host last looked, and the frames a screen flushes in the middle of
// an event. GameInterface owns one and hands its calls on; everything runs on the application
// thread.
//
// paint() converts the back buffer (with the silent-mode question and the volume overlay drawn
// over it, never into it). In the plain case (the back buffer as it is, no question, no overlay)
// only rows that differ from what was last converted are converted again.
//
// takeChanges() compares the picture with the picture at its previous call and returns the
// parts that differ as at most MAX_CHANGES rectangles, each a band of rows as wide as the changes
// in it, top to bottom; empty when nothing changed. The first call reports the whole picture.
//
// A screen that flushes in the middle of an event and then paints over what it flushed (the
// effect slide's frames) would lose that frame. While a presenter is set, each flush between
// beginRun() and endRun() (one dispatch step) converts its area into the picture; a flush that
// changes pixels of an area flushed earlier in the same step calls the presenter first, with the
// picture holding the earlier frame. The presenter shows it (it may call takeChanges() and wait
// for its display) and returns.
//
// Construction makes the picture and its 16-bit graphics and sets itself as the canvas's flush
// hook; destruction removes the hook.

#include <cstdint>
#include <functional>
#include <vector>

class AppImage;
class CanvasGraphics;

namespace Osp::Graphics {
class Bitmap;
}

class Frames {
public:
    static constexpr std::int32_t PIC_W = 240;
    static constexpr std::int32_t PIC_H = 320;
    // The most rectangles takeChanges() reports.
    static constexpr std::int32_t MAX_CHANGES = 4;

    // A rectangle of the picture, in its pixels.
    struct Rect {
        std::int32_t x, y, w, h;
    };

    Frames();
    ~Frames();
    Frames(const Frames&) = delete;
    Frames& operator=(const Frames&) = delete;

    // The back buffer into the picture (see above); nothing without a canvas.
    void paint();
    // Around one dispatch step: flushes in between may reach the presenter.
    void beginRun();
    void endRun();

    // The RGB565 picture, PIC_W x PIC_H, rows of PIC_W pixels (valid until destruction).
    const std::uint16_t* picture() const;
    std::vector<Rect> takeChanges();
    // Null (the default) for none.
    void setPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }

private:
    static void onFlush(void* self, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void flushFrame(Rect area);
    bool changedSince(const Rect& area);
    void convertArea(CanvasGraphics* g, const Rect& area);
    void convertChanged(AppImage* scr);
    void keepConverted(const AppImage* scr, const Rect& area);
    void markWritten(std::int32_t y, std::int32_t h);

    Osp::Graphics::Bitmap* bitmap_; // owned: the picture
    CanvasGraphics* graphics_;      // owned, drawing into the picture
    std::function<void()> presenter_;
    bool inRun_ = false;   // a dispatch step is delivering an event
    bool inFlush_ = false; // a flush is being handled
    // The areas flushed into the picture during this step and not yet shown.
    std::vector<Rect> flushedAreas_;
    std::vector<std::uint16_t> next_;        // the back buffer converted, to compare with the picture
    CanvasGraphics* nextGraphics_ = nullptr; // owned, drawing into next_
    std::vector<std::uint16_t> taken_;       // the picture as takeChanges() last saw it
    // Rows of the picture written since takeChanges() last saw it (the others equal taken_).
    std::vector<bool> written_ = std::vector<bool>(PIC_H, true);
    // The back buffer as it was when each pixel of the picture was converted from it (valid
    // only while every pixel of the picture came from it): rows equal to it need no conversion.
    std::vector<std::uint32_t> converted_;
    bool convertedValid_ = false;
};
