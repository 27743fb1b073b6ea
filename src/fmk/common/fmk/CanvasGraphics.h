#pragma once
// A drawing surface over an RGB565 frame buffer owned by someone else (the shown bitmap).

#include <cstdint>

#include "fmk/GnoGraphics.h"

class CanvasGraphics : public GnoGraphics {
public:
    // buffer holds width x height RGB565 words; clip the whole buffer, colour 0.
    CanvasGraphics(unsigned char* buffer, std::int32_t width, std::int32_t height);
    ~CanvasGraphics() override;
};
