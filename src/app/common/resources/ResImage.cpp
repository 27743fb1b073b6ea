/*
 * Hands out one image that is loaded from a file, made blank or given ready-made; width tells
 * get() and free() whether it was given (-1). get() calls load() only while nothing is held, and
 * free() drops the image so that load() can run again, which is why path is kept.
 */
#include "ResImage.h"

#include "ResReport.h"

#include "events/MIDlet.h"
#include "events/Tf.h"
#include "fmk/FileInputStream.h"
#include "pixels/AppImage.h"

ResImage::ResImage(Osp::Base::String* path_, bool premultiply_, bool opaque_)
    : image(nullptr), premultiply(premultiply_), opaque(opaque_), path(path_), width(0), height(0) {}

ResImage::ResImage(std::int32_t w, std::int32_t h)
    : image(nullptr), premultiply(false), opaque(false), path(nullptr), width(w), height(h) {}

ResImage::ResImage(AppImage* image_)
    : image(image_), premultiply(false), opaque(false), path(nullptr), width(-1), height(-1) {}

ResImage::~ResImage() {
    delete image;
    image = nullptr;
    delete path;
    path = nullptr;
}

AppImage* ResImage::load() {
    if (!path) return new AppImage(width, height);
    FileInputStream* in = MIDlet::getResourceAsStream(path);
    const char* failure = nullptr;
    AppImage* img = Tf::loadImage(in, &failure);
    // Tested before failure, so that a file that did not open is reported with the file system's
    // reason and not the decoder's.
    if (!in->isOpen()) {
        ResReport::loadFailed(*path, "picture", ResReport::whyUnopened(*path));
    } else if (failure) {
        ResReport::loadFailed(*path, "picture", failure);
    }
    if (img && premultiply) img->premult();
    if (img && opaque) img->opaque = true;
    in->close();
    delete in;
    return img;
}

GnoObject* ResImage::get() {
    // A handed-over image is never replaced, even if it was null.
    if (!image && width >= 0) image = load();
    return image;
}

void ResImage::free() {
    if (width == -1) return;
    delete image;
    image = nullptr;
}

std::int32_t ResImage::getType() { return TYPE_IMAGE; }
