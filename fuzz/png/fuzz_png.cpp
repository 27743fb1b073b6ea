// Feeds arbitrary bytes to GnoImage::createImage, reads every decoded pixel back through getRGB
// and draws the image onto a small 16-bit surface. Any crash, sanitizer report, leak or hang is
// a finding.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fmk/CanvasGraphics.h"
#include "fmk/GnoArray.h"
#include "fmk/GnoImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    const std::int32_t n = static_cast<std::int32_t>(size);
    // An array of exactly the input's size: any read past the data is caught.
    signed char* bytes = newArr<signed char>(n);
    if (bytes == nullptr) return 0;
    if (size > 0) std::memcpy(bytes, data, size);
    GnoImage* img = GnoImage::createImage(bytes, 0, n);
    deleteArrFunc(bytes);

    const std::int32_t w = img->getWidth(), h = img->getHeight();
    if (w < 0 || h < 0 || static_cast<std::int64_t>(w) * h > ARR_MAX_LEN) __builtin_trap();
    if ((w == 0) != (h == 0) || (w > 0 && img->pixels == nullptr)) __builtin_trap();
    if (img->isTransparent() && img->alpha == nullptr) __builtin_trap();
    if (w > 0) {
        std::vector<std::int32_t> argb(static_cast<std::size_t>(w) * h);
        img->getRGB(argb.data(), 0, w, 0, 0, w, h);
        // Drawing reads every pixel (and its alpha) once more, through a transform.
        std::vector<std::uint16_t> frame(32 * 32);
        CanvasGraphics g(reinterpret_cast<unsigned char*>(frame.data()), 32, 32);
        img->setAlpha(size > 8 ? data[8] : 255);
        g.drawRegion(img, 0, 0, w < 32 ? w : 32, h < 32 ? h : 32, static_cast<std::int32_t>(size % 8), 0, 0, 0);
    }
    delete img;
    return 0;
}
