#pragma once
// An off-screen bitmap in memory, RGB565 (the phone's frame format; the application uses one of
// 240 x 320). Lock() hands out its buffer for direct drawing; the pixels start black.

#include <cstdint>
#include <memory>

#include "Osp/Base/Result.h"
#include "Osp/Graphics/BufferInfo.h"

namespace Osp::Graphics {

enum BitmapPixelFormat {
    BITMAP_PIXEL_FORMAT_RGB565 = 1,
};

class Bitmap {
public:
    Bitmap() = default;
    ~Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // Allocates width x height zeroed pixels. E_INVALID_ARG for a size below 1 x 1 or above
    // 4096 x 4096 or another format, E_INVALID_STATE when constructed already.
    Osp::Base::result Construct(std::int32_t width, std::int32_t height,
                                BitmapPixelFormat format = BITMAP_PIXEL_FORMAT_RGB565);

    // Fills info with the buffer; E_INVALID_STATE before Construct(). Locking twice is allowed.
    Osp::Base::result Lock(BufferInfo& info);
    // E_INVALID_STATE when not locked.
    Osp::Base::result Unlock();
    bool IsLocked() const { return locked_; }

    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    BitmapPixelFormat GetPixelFormat() const { return BITMAP_PIXEL_FORMAT_RGB565; }
    // The pixels, row-major, width x height words; null before Construct().
    std::uint16_t* GetPixels() { return pixels_.get(); }
    const std::uint16_t* GetPixels() const { return pixels_.get(); }

private:
    std::unique_ptr<std::uint16_t[]> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool locked_ = false;
};

} // namespace Osp::Graphics
