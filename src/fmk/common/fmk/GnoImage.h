#pragma once
// An image in the compact native form: one RGB565 word per pixel (red in bits 11-15, green 5-10,
// blue 0-4) and, for images with transparency, a separate 8-bit alpha plane. Made by decoding PNG
// data (non-interlaced; truecolour 8/16 bits, indexed 1/2/4/8 bits with optional tRNS,
// truecolour with alpha 8/16 bits, and greyscale with or without alpha); anything that cannot
// be decoded gives an image of 0 x 0.

#include <cstdint>

#include "fmk/GnoObject.h"

class ImageGraphics;
class InputStream;

class GnoImage : public GnoObject {
public:
    GnoImage(); // 0 x 0, no pixels
    ~GnoImage() override;

    // Decodes the PNG in data[offset .. offset + length - 1]; a new image the caller owns, 0 x 0
    // when the data is not a decodable PNG; null for null data.
    static GnoImage* createImage(signed char* data, std::int32_t offset, std::int32_t length);
    // Reads available() bytes from the stream and decodes them as above.
    static GnoImage* createImage(InputStream* in);
    // A white (0xFFFF) image without alpha; 0 x 0 for a size below 1 or above the array limit.
    static GnoImage* createImage(std::int32_t width, std::int32_t height);
    // From 0xAARRGGBB values row by row; with processAlpha the top bytes become the alpha plane.
    static GnoImage* createRGBImage(std::int32_t* argb, std::int32_t width, std::int32_t height, bool processAlpha);
    // A deep copy.
    static GnoImage* createImage(GnoImage* src);
    // Not supported here: null.
    static GnoImage* createImage(GnoImage* src, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 std::int32_t transform);
    static GnoImage* createImage(Osp::Base::String* name);

    // The decoder proper. 0 on success: *pixels gets a new newArr array of width x height words,
    // *alpha a new alpha plane or null, and the size and transparency flag are set. -1 when the
    // data is shorter than 9 bytes, lacks the signature, has no header, or describes an image
    // that cannot be decoded (interlaced, unknown colour type or depth, more than 16,777,215
    // pixels, sizes that overflow); the out-parameters are then not touched.
    static std::int32_t png2native(unsigned char* data, std::int32_t length, std::uint16_t** pixels,
                                   std::uint8_t** alpha, std::int32_t* width, std::int32_t* height, bool* transparent);
    // The same; failure, when not null, gets null on success and otherwise a sentence saying why
    // the data cannot be decoded (a constant string, not to be freed).
    static std::int32_t png2native(unsigned char* data, std::int32_t length, std::uint16_t** pixels,
                                   std::uint8_t** alpha, std::int32_t* width, std::int32_t* height, bool* transparent,
                                   const char** failure);

    std::int32_t getWidth() { return width; }
    std::int32_t getHeight() { return height; }
    bool isTransparent() { return transparent; }
    // Sets the opacity of the whole image (low 8 bits), used when drawing it.
    void setAlpha(std::int32_t a) { globalAlpha = static_cast<std::uint8_t>(a); }

    // Writes 0xAARRGGBB values of rows y .. yEnd - 1 and columns x .. xEnd - 1, the first at
    // target[offset], each row scanLength values after the previous. Alpha comes from the alpha
    // plane when the image is transparent, else 0xFF.
    void getRGB(std::int32_t* target, std::int32_t offset, std::int32_t scanLength, std::int32_t x, std::int32_t y,
                std::int32_t xEnd, std::int32_t yEnd);
    void getRGB(std::uint32_t* target, std::int32_t offset, std::int32_t scanLength, std::int32_t x, std::int32_t y,
                std::int32_t xEnd, std::int32_t yEnd) {
        getRGB(reinterpret_cast<std::int32_t*>(target), offset, scanLength, x, y, xEnd, yEnd);
    }

    // The image's drawing context, made on the first call and owned by the image.
    ImageGraphics* getGraphics();

    // 24-bit 0xRRGGBB to RGB565, and RGB565 to 0x00RRGGBB (the low bits of each channel zero).
    static std::uint16_t toRgb565(std::uint32_t rgb) {
        return static_cast<std::uint16_t>(((rgb & 0xF80000u) >> 8) | ((rgb & 0xFC00u) >> 5) | ((rgb >> 3) & 0x1Fu));
    }
    static std::uint32_t fromRgb565(std::uint32_t p) {
        return ((p & 0xF800u) << 8) | ((p & 0x07E0u) << 5) | ((p << 3) & 0xFFu);
    }

    static void static_ctor() {}
    static void static_dtor() {}

    std::int32_t width;
    std::int32_t height;
    std::uint16_t* pixels;    // newArr array of width x height words, owned; null when 0 x 0
    std::uint8_t* alpha;      // newArr array of width x height bytes, owned, or null
    std::uint8_t globalAlpha; // 255 at creation
    bool transparent;         // the alpha plane is present and in use
    ImageGraphics* graphics;  // owned, made by getGraphics()

protected:
    void dynamic_ctor();
    void dynamic_dtor();
};
