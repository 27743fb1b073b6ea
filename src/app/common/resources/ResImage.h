#pragma once
// An image resource: a PNG file loaded on first use, a blank image of a given size made on first
// use, or an image handed over ready-made.

#include <cstdint>

#include "Osp/Base/String.h"
#include "Resource.h"

class AppImage;

class ResImage : public Resource {
public:
    // The image file at path (taken); width and height 0.
    ResImage(Osp::Base::String* path, bool premultiply, bool opaque);
    // A blank (all zero) w x h image.
    ResImage(std::int32_t w, std::int32_t h);
    // An image made elsewhere (taken); width and height -1.
    explicit ResImage(AppImage* image);
    ~ResImage() override; // deletes the image and the path

    // The image, loading or making it first when none is held. A file that is missing or cannot
    // be decoded gives an empty 0 x 0 image, which is kept like any other.
    GnoObject* get() override;
    // Deletes a loaded or made image so that the next get() loads or makes it again; earlier
    // results of get() must not be used afterwards. Nothing for a handed-over image.
    void free() override;
    std::int32_t getType() override;

    static void static_ctor() {}
    static void static_dtor() {}

    AppImage* image; // owned, null until loaded
    bool premultiply;
    bool opaque;
    Osp::Base::String* path; // owned, or null
    std::int32_t width;      // -1 when handed over ready-made
    std::int32_t height;

private:
    AppImage* load();
};
