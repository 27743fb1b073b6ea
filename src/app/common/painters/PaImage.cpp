/*
 * Draws one registered image at a position, holding its id rather than a pointer and asking Res
 * for the image at each paint. The size in bounds is copied from the image when an id is set;
 * setPos and setBounds change only the position. A path is registered first and then goes the same
 * way as an id, and numbers in it can supply the position.
 */
#include "PaImage.h"

#include "fmk/GnoArray.h"
#include "fmk/StrUtils.h"
#include "fmk/StringBuffer.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/ImageOps.h"
#include "pixels/PixProps.h"
#include "resources/Res.h"

// Only the first numbers of a path are looked at.
static constexpr std::int32_t MAX_PATH_INTS = 8;

PaImage::PaImage() { dynamic_ctor(); }

PaImage::PaImage(std::int32_t id) {
    dynamic_ctor();
    set(id, 0, 0);
}

PaImage::~PaImage() { dynamic_dtor(); }

void PaImage::dynamic_ctor() { imageId = Res::Null; }

void PaImage::dynamic_dtor() {}

void PaImage::set(std::int32_t id, std::int32_t x, std::int32_t y) {
    // The id is kept even if the image cannot be loaded; bounds then gets size 0 x 0, and paintOn
    // asks Res again.
    imageId = id;
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (id != Res::Null) {
        // A failed load (or an id that is not an image) shows nothing, as an empty image would.
        AppImage* img = Res::getImage(id);
        if (img != nullptr) {
            w = img->w;
            h = img->h;
        }
    }
    bounds->x = x;
    bounds->y = y;
    bounds->w = w;
    bounds->h = h;
}

void PaImage::setImage(std::int32_t id) { set(id, bounds->x, bounds->y); }

std::int32_t PaImage::getImage() { return imageId; }

void PaImage::setPos(std::int32_t x, std::int32_t y) {
    bounds->x = x;
    bounds->y = y;
}

// Takes the position only; the result tells whether the size asked for is the one already held.
bool PaImage::setBounds(Bounds* b) {
    bounds->x = b->x;
    bounds->y = b->y;
    return b->w == bounds->w && b->h == bounds->h;
}

void PaImage::set(const char* path, bool premultiply, bool opaque) {
    set(path != nullptr ? new Osp::Base::String(path) : nullptr, premultiply, opaque);
}

void PaImage::set(Osp::Base::String* path, bool premultiply, bool opaque) {
    if (path == nullptr) {
        setImage(Res::Null);
        return;
    }
    // The numbers are read before the registry takes the path.
    std::int32_t* nums = newArr<std::int32_t>(MAX_PATH_INTS);
    std::int32_t count = StrUtils::parseInts(path, nums);
    // Must come before the comparison below, which needs the new image's size in bounds.
    setImage(Res::addImage(path, premultiply, opaque));
    // x_y_w_h, or k_x_y_w_h where the first number belongs to the name (a frame number).
    if (count == 4 || count == 5) {
        // Skips the leading number when there are five: 3_10_20_30_40 leaves 10, 20, 30 and 40,
        // and a 30 x 40 image moves to (10, 20). With any other image size the numbers are not
        // taken as a position and the old one stays.
        std::int32_t* p = nums + (count - 4);
        if (p[2] == bounds->w && p[3] == bounds->h) setPos(p[0], p[1]);
    }
    deleteArrFunc(nums);
}

void PaImage::paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) {
    if (imageId == Res::Null) return;
    AppImage* img = Res::getImage(imageId);
    if (img == nullptr) return;
    PixProps* p = combineProps(props);
    ImageOps::blend(target, img, offX + bounds->x, offY + bounds->y, clip, p);
    p->free();
}

void PaImage::refresh() {}

Osp::Base::String* PaImage::toString() {
    StringBuffer sb;
    sb.append("PaImage ");
    StrUtils::appendHexInt(&sb, hashCode());
    sb.append(": ");
    AppImage* img = imageId != Res::Null ? Res::getImage(imageId) : nullptr;
    if (img != nullptr)
        sb.append(static_cast<GnoObject*>(img));
    else
        sb.append("null");
    sb.append(", ")->append(static_cast<GnoObject*>(bounds));
    appendPixProps(&sb);
    return sb.toString();
}
