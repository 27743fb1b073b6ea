/*
 * Points the inherited drawing surface at the image's own pixel and alpha arrays.
 */
#include "fmk/ImageGraphics.h"

#include "fmk/GnoImage.h"

ImageGraphics::ImageGraphics(GnoImage* image) : GnoGraphics(nullptr) {
    initSurface(image->pixels, image->alpha, image->width, image->height);
}

ImageGraphics::~ImageGraphics() = default;
