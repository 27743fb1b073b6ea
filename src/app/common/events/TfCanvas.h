#pragma once
// The application's one drawing surface and input sink. It owns the 240 x 320 back buffer that
// every screen paints into, turns the host's key and touch callbacks into scheduler events, runs
// one dispatch step per loop iteration and copies the back buffer to the host's 16-bit surface.
//
// Flushing (Tf::flush) reaches the host through the flush hook: a host that shows the frames a
// screen flushes in the middle of one event (the effect slide) installs one; without a hook a
// flush does nothing and the host shows the back buffer after the iteration.

#include <cstdint>

#include "GnoCanvas.h"

class AppImage;

class TfCanvas : public GnoCanvas {
public:
    static constexpr std::int32_t SCREEN_W = 240;
    static constexpr std::int32_t SCREEN_H = 320;
    // Colour shown while there is no back buffer.
    static constexpr std::int32_t NO_SCREEN_RGB = 0x80FF00;
    // A horizontal drag of this many logical pixels counts as one key step.
    static constexpr std::int32_t DRAG_STEP = 100;
    // The speed of a drag is taken over its moves of the last this many milliseconds.
    static constexpr std::int32_t SPEED_MS = 100;

    TfCanvas();
    ~TfCanvas() override;

    void hideNotify() override;
    void showNotify() override;
    void keyPressed(std::int32_t code) override;
    void keyReleased(std::int32_t code) override;
    void paint(GnoGraphics* g) override;
    void pointerPressed(std::int32_t x, std::int32_t y) override;
    void pointerDragged(std::int32_t x, std::int32_t y) override;
    void pointerReleased(std::int32_t x, std::int32_t y) override;
    void sizeChanged(std::int32_t w, std::int32_t h) override;

    // One dispatch step of the scheduler.
    virtual void run();

    // The host's hook for Tf::flush, called with ctx and the flushed area (the whole screen for
    // a flush without one) on every flush (null: none).
    using FlushHook = void (*)(void* ctx, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    static void setFlushHook(FlushHook hook, void* ctx);
    // Passes a flush of that area on to the hook.
    static void flushed(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    // Drawn instead of the screen while the canvas is wider than tall; draws nothing here.
    virtual void paintWRMessage(GnoGraphics* g);

    // The key sub-type for a game-key code (-1 up, -2 down, -3 left, -4 right, -5 middle,
    // -6 left soft key, -7 right soft key), null for any other code.
    static Osp::Base::String* keySubType(std::int32_t code);

    static void static_ctor();
    static void static_dtor() {}

    AppImage* screen;    // the back buffer, owned
    std::int32_t pressX; // last pointer press, -1 when none; moved to the pointer at each key step
    std::int32_t pressY;

    // The drag of the pointer that is down, or of the last one until the next press, for
    // screens whose pictures follow the pointer. Every move while the scheduler runs updates it
    // and schedules a PointerDrag event (replacing a pending one).
    std::int32_t dragStartX = -1; // where the pointer went down, -1 before any press
    std::int32_t dragStartY = -1;
    std::int32_t dragX = -1;       // the last position of the drag
    std::int32_t dragOriginX = -1; // pressX as of the last move: the drag's offset is dragX - dragOriginX
    bool dragDown = false;         // the pointer is down
    // Horizontal speed in logical pixels per second (+ to the right) over the moves of the last
    // SPEED_MS before the last move or the release; 0 when the pointer stood still that long.
    std::int32_t dragSpeed = 0;

    // The canvas is wider than tall: paintWRMessage paints instead of the screen.
    static bool wrongRes;

    // A question drawn over the screen while the scheduler is paused, so that no screen runs
    // (the application's silent-mode question). While one is set, paint() hands it the drawing
    // instead of copying the back buffer, and while the scheduler is paused it takes every key
    // press and every release of the pointer; the other input is dropped then.
    class Overlay {
    public:
        virtual ~Overlay() = default;
        // Draws the question over the back buffer's picture onto g; the back buffer is left as
        // it was.
        virtual void paint(TfCanvas& canvas, GnoGraphics* g) = 0;
        // A key press (a code of keySubType) while the scheduler is paused.
        virtual void keyPressed(TfCanvas& canvas, std::int32_t code) = 0;
        // A release of the pointer at (x, y) while the scheduler is paused; the canvas forgets
        // the press afterwards.
        virtual void pointerReleased(TfCanvas& canvas, std::int32_t x, std::int32_t y) = 0;
    };
    // The overlay on screen (null: none; not owned). static_ctor clears it.
    static void setOverlay(Overlay* overlay);
    static Overlay* overlay() { return overlay_; }

private:
    static FlushHook flushHook;
    static void* flushCtx;
    static Overlay* overlay_;

    void schedKey(Osp::Base::String* type, Osp::Base::String* subType);
    void trackDrag(std::int32_t x, bool release);

    // The recent moves of the drag (clock ms and x), oldest first.
    static constexpr std::int32_t TRACK = 8;
    std::int32_t trackMs_[TRACK] = {};
    std::int32_t trackX_[TRACK] = {};
    std::int32_t trackN_ = 0;
};
