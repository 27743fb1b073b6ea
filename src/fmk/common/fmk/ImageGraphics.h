#pragma once
// A drawing surface over the pixels and alpha plane of a GnoImage.

#include "fmk/GnoGraphics.h"

class GnoImage;

class ImageGraphics : public GnoGraphics {
public:
    explicit ImageGraphics(GnoImage* image);
    ~ImageGraphics() override;
};
