#pragma once
// Where a locked bitmap's pixels are: size, bytes per row, pixel format and the first pixel.

#include <cstdint>

namespace Osp::Graphics {

enum PixelFormat {
    PIXEL_FORMAT_RGB565 = 1,   // 16 bits: red in bits 11-15, green 5-10, blue 0-4
    PIXEL_FORMAT_ARGB8888 = 2, // 32 bits, 0xAARRGGBB
};

struct BufferInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pitch = 0; // bytes from one row to the next
    std::int32_t bitsPerPixel = 0;
    PixelFormat pixelFormat = PIXEL_FORMAT_RGB565;
    void* pPixels = nullptr; // null when nothing is locked
};

} // namespace Osp::Graphics
