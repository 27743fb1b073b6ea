#include "ResImage.h"

#include <string>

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

namespace {

// The width and height at the end of a resource's name ("background_0_0_240_320.png": 240 and
// 320, the last two of its four numbers).
bool sizeFromName(const std::string& path, std::int32_t& w, std::int32_t& h) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    std::int32_t v[4];
    for (int i = 3; i >= 0; i--) {
        std::string::size_type u = name.find_last_of('_');
        if (u == std::string::npos) return false;
        const std::string digits = name.substr(u + 1);
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        v[i] = std::stoi(digits);
        name.erase(u);
    }
    w = v[2];
    h = v[3];
    return w > 0 && h > 0;
}

} // namespace

AppImage* ResImage::load() {
    if (!path) return new AppImage(width, height);
    FileInputStream* in = MIDlet::getResourceAsStream(path);
    const char* failure = nullptr;
    AppImage* img = Tf::loadImage(in, &failure);
    if (!in->isOpen()) {
        ResReport::loadFailed(*path, "picture", ResReport::whyUnopened(*path));
    } else if (failure) {
        ResReport::loadFailed(*path, "picture", failure);
    }
    if (opaque && (img == nullptr || img->w <= 0 || img->h <= 0)) {
        // An opaque picture that cannot be had (missing, damaged, without pixels) is a black one
        // of the size its name gives: what it covers (the screen before) never shows through.
        std::int32_t w = 0, h = 0;
        if (sizeFromName(path->ToUtf8(), w, h)) {
            delete img;
            img = new AppImage(w, h, 0xFF000000u);
        }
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
