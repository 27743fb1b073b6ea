/*
 * Allocates the pixel buffer once, then lends it out through Lock(), which describes it to the
 * caller and marks it locked until Unlock(). The lock is a plain flag, not a count, so one
 * Unlock() ends any number of Lock() calls.
 */
#include "Osp/Graphics/Bitmap.h"

namespace Osp::Graphics {

using Osp::Base::E_INVALID_ARG;
using Osp::Base::E_INVALID_STATE;
using Osp::Base::E_SUCCESS;
using Osp::Base::result;

result Bitmap::Construct(std::int32_t width, std::int32_t height, BitmapPixelFormat format) {
    if (pixels_) return E_INVALID_STATE;
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || format != BITMAP_PIXEL_FORMAT_RGB565) {
        return E_INVALID_ARG;
    }
    pixels_ = std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(width) * height);
    width_ = width;
    height_ = height;
    return E_SUCCESS;
}

result Bitmap::Lock(BufferInfo& info) {
    if (!pixels_) return E_INVALID_STATE;
    info.width = width_;
    info.height = height_;
    // Rows have no padding: 240 pixels give 480 bytes.
    info.pitch = width_ * 2;
    info.bitsPerPixel = 16;
    info.pixelFormat = PIXEL_FORMAT_RGB565;
    info.pPixels = pixels_.get();
    locked_ = true;
    return E_SUCCESS;
}

result Bitmap::Unlock() {
    if (!locked_) return E_INVALID_STATE;
    locked_ = false;
    return E_SUCCESS;
}

} // namespace Osp::Graphics
