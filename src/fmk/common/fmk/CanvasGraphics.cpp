/*
 * Treats the caller's bytes as 16-bit pixels and passes them to initSurface.
 */
#include "fmk/CanvasGraphics.h"

CanvasGraphics::CanvasGraphics(unsigned char* buffer, std::int32_t w, std::int32_t h) : GnoGraphics(nullptr) {
    initSurface(reinterpret_cast<std::uint16_t*>(buffer), nullptr, w, h);
}

CanvasGraphics::~CanvasGraphics() = default;
