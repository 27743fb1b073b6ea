#pragma once
// The canvas interface of a small device: every callback does nothing here. TfCanvas fills in
// the ones the application uses. The canvas has no size of its own on this platform, and the
// host shows the whole back buffer on every loop iteration, so the repaint requests need no work.

#include <cstdint>

#include "fmk/GnoObject.h"

namespace Osp::Graphics {
class Canvas;
}
class GnoGraphics;

class GnoCanvas : public GnoObject {
public:
    GnoCanvas() = default;
    ~GnoCanvas() override = default;

    virtual void hideNotify() {}
    virtual void showNotify() {}
    virtual void keyPressed(std::int32_t) {}
    virtual void keyReleased(std::int32_t) {}
    virtual void keyRepeated(std::int32_t) {}
    virtual void paint(GnoGraphics*) {}
    virtual void pointerPressed(std::int32_t, std::int32_t) {}
    virtual void pointerDragged(std::int32_t, std::int32_t) {}
    virtual void pointerReleased(std::int32_t, std::int32_t) {}
    virtual void sizeChanged(std::int32_t, std::int32_t) {}
    virtual void processEvent(std::int32_t, std::int32_t) {}

    std::int32_t getWidth() { return 0; }
    std::int32_t getHeight() { return 0; }
    bool isShown() { return false; }
    void repaint() {}
    void repaint(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    void serviceRepaints() {}

    // The host's canvas of the current frame; kept for the host, read by nothing else.
    void SetCanvas(Osp::Graphics::Canvas* c) { canvas = c; }

    static void static_ctor() {}
    static void static_dtor() {}

    Osp::Graphics::Canvas* canvas = nullptr; // not owned
};
