/*
 * Draws an image enlarged to a rectangle by cutting both into a grid of nine parts, so that the
 * corners keep their size while edges and centre grow. The set and setBounds methods keep the
 * rectangle no smaller than the image and then call updateSubBounds, which stores the target
 * rectangles in subBounds. Painting moves bounds by the offset, recomputes the parts, draws them
 * and moves everything back, so bounds and subBounds are working state during a paint.
 */
#include "PaStretcher.h"

#include "fmk/GnoArray.h"
#include "fmk/StrUtils.h"
#include "fmk/StringBuffer.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"
#include "pixels/ImageOps.h"
#include "pixels/PixProps.h"
#include "resources/Res.h"

// Room for more numbers than the two a name may carry, so that a name with three is recognised
// as wrong rather than read as its first two.
static constexpr std::int32_t MAX_PATH_INTS = 8;

PaStretcher::PaStretcher() { dynamic_ctor(); }

PaStretcher::PaStretcher(std::int32_t id, std::int32_t sc, std::int32_t sr) {
    // The nine rectangles must exist before set runs, because set ends in updateSubBounds, which
    // writes through their pointers.
    dynamic_ctor();
    set(id, sc, sr);
}

PaStretcher::PaStretcher(std::int32_t id, std::int32_t sc, std::int32_t sr, std::int32_t w, std::int32_t h) {
    dynamic_ctor();
    set(id, sc, sr);
    Bounds::setSize(this, w, h);
}

PaStretcher::~PaStretcher() { dynamic_dtor(); }

void PaStretcher::dynamic_ctor() {
    imageId = Res::Null;
    stretchColumn = 0;
    stretchRow = 0;
    for (Bounds*& b : subBounds) b = new Bounds();
}

void PaStretcher::dynamic_dtor() {
    for (Bounds*& b : subBounds) {
        delete b;
        b = nullptr;
    }
}

AppImage* PaStretcher::image() { return imageId != Res::Null ? Res::getImage(imageId) : nullptr; }

void PaStretcher::set(std::int32_t id, std::int32_t sc, std::int32_t sr) {
    imageId = id;
    stretchColumn = sc;
    stretchRow = sr;
    AppImage* img = image();
    if (img == nullptr) {
        bounds->w = 0;
        bounds->h = 0;
    } else {
        // The size only grows here: a 100 x 100 painter given a 33 x 33 image stays 100 x 100,
        // while one of 20 x 50 becomes 33 x 50.
        if (bounds->w < img->w) bounds->w = img->w;
        if (bounds->h < img->h) bounds->h = img->h;
    }
    updateSubBounds();
}

void PaStretcher::set(const char* path, bool premultiply, bool opaque) {
    set(path != nullptr ? new Osp::Base::String(path) : nullptr, premultiply, opaque);
}

void PaStretcher::set(Osp::Base::String* path, bool premultiply, bool opaque) {
    if (path == nullptr) {
        set(Res::Null, 0, 0);
        return;
    }
    std::int32_t* nums = newArr<std::int32_t>(MAX_PATH_INTS);
    // The numbers are read before addImage, since the registry takes over path there.
    std::int32_t count = StrUtils::parseInts(path, nums);
    std::int32_t id = Res::addImage(path, premultiply, opaque);
    AppImage* img = Res::getImage(id);
    std::int32_t iw = img != nullptr ? img->w : 0;
    std::int32_t ih = img != nullptr ? img->h : 0;
    // The middle is the fallback: a 32 x 20 image gets column 16 and row 10. A missing image gets
    // 0 and 0, as no number can pass the range test against a size of 0.
    std::int32_t sc = iw >> 1;
    std::int32_t sr = ih >> 1;
    if (count == 2 && nums[0] >= 0 && nums[0] < iw && nums[1] >= 0 && nums[1] < ih) {
        sc = nums[0];
        sr = nums[1];
    }
    deleteArrFunc(nums);
    set(id, sc, sr);
}

bool PaStretcher::setBounds(Bounds* b) {
    bounds->x = b->x;
    bounds->y = b->y;
    AppImage* img = image();
    if (img == nullptr) {
        bounds->w = 0;
        bounds->h = 0;
    } else {
        bounds->w = b->w > img->w ? b->w : img->w;
        bounds->h = b->h > img->h ? b->h : img->h;
    }
    updateSubBounds();
    return bounds->w == b->w && bounds->h == b->h;
}

void PaStretcher::updateSubBounds() {
    AppImage* img = image();
    if (img == nullptr) return;
    std::int32_t iw = img->w;
    std::int32_t ih = img->h;
    std::int32_t sc = stretchColumn;
    std::int32_t sr = stretchRow;
    std::int32_t X = bounds->x;
    std::int32_t Y = bounds->y;
    std::int32_t W = bounds->w;
    std::int32_t H = bounds->h;
    // Left, middle and right column; top, middle and bottom row.
    const std::int32_t colX[3] = {X, X + sc, X + W - (iw - 1 - sc)};
    // For an image 33 wide with sc = 16 and W = 100 the widths are 16, 68 and 16, starting at X, X
    // + 16 and X + 84. They add up to W for any sc, and the middle is at least 1 wide as long as W
    // is not below iw.
    const std::int32_t colW[3] = {sc, W + 1 - iw, iw - 1 - sc};
    const std::int32_t rowY[3] = {Y, Y + sr, Y + H - (ih - 1 - sr)};
    const std::int32_t rowH[3] = {sr, H + 1 - ih, ih - 1 - sr};
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            Bounds* b = subBounds[r * 3 + c];
            b->x = colX[c];
            b->y = rowY[r];
            b->w = colW[c];
            b->h = rowH[r];
        }
    }
}

std::int32_t PaStretcher::getImage() { return imageId; }
std::int32_t PaStretcher::getStretchRow() { return stretchRow; }
std::int32_t PaStretcher::getStretchColumn() { return stretchColumn; }

void PaStretcher::refresh() {}

// r becomes part cut to clip; true when something is left.
static bool cut(Bounds* r, Bounds* part, Bounded* clip) {
    // The part is copied first, so the stored rectangle stays uncut; paintParts still needs its
    // corner to place the image.
    r->setBounds(part);
    Bounds::intersect(r, clip);
    return Bounds::isValid(r);
}

void PaStretcher::paintOn(AppImage* target, std::int32_t offX, std::int32_t offY, Bounded* clip, PixProps* props) {
    AppImage* img = image();
    if (img == nullptr) return;
    std::int32_t sc = stretchColumn;
    std::int32_t sr = stretchRow;
    // A stretch column or row outside the image (an empty image among them) has no pixel to
    // stretch: nothing is drawn rather than reading outside the image.
    if (sc < 0 || sc >= img->w || sr < 0 || sr >= img->h) return;

    // The parts are computed from bounds, so the offset is added to bounds itself for the paint
    // and taken off again below. A return in between would leave the painter displaced.
    bounds->x += offX;
    bounds->y += offY;
    if (Bounds::intersects(bounds, clip)) {
        updateSubBounds();
        Bounds* r = Bounds::alloc();
        PixProps* p = combineProps(props);
        paintParts(target, img, clip, r, p);
        r->free();
        p->free();
    }
    bounds->x -= offX;
    bounds->y -= offY;
    // Without this the parts would keep the offset, and getSubBounds would answer with the painted
    // positions.
    updateSubBounds();
}

void PaStretcher::paintParts(AppImage* target, AppImage* img, Bounded* clip, Bounds* r, PixProps* p) {
    std::int32_t sc = stretchColumn;
    std::int32_t sr = stretchRow;

    // The centre is one colour; when it covers the whole clip nothing else can show.
    Bounds* centre = subBounds[CENTRE];
    if (cut(r, centre, clip)) {
        ImageOps::blend(target, img->get(sc, sr), r->x, r->y, r->w, r->h, r, p);
        if (Bounds::contains(centre, clip)) return;
    }

    // Corners: the image placed so that only the corner's share of it lies inside the corner.
    Bounds* tl = subBounds[TOP_LEFT];
    if (cut(r, tl, clip)) ImageOps::blend(target, img, tl->x, tl->y, r, p);
    Bounds* tr = subBounds[TOP_RIGHT];
    // Image column sc + 1 must land on tr->x. With sc = 16 and the part at x 84 the image is
    // placed at 67, and 67 + 17 = 84; r cuts off the rest of it.
    if (cut(r, tr, clip)) ImageOps::blend(target, img, tr->x - 1 - sc, tr->y, r, p);
    Bounds* bl = subBounds[BOTTOM_LEFT];
    if (cut(r, bl, clip)) ImageOps::blend(target, img, bl->x, bl->y - 1 - sr, r, p);
    Bounds* br = subBounds[BOTTOM_RIGHT];
    if (cut(r, br, clip)) ImageOps::blend(target, img, br->x - 1 - sc, br->y - 1 - sr, r, p);

    // Edges: runs of the stretch column (top, bottom) or the stretch row (left, right).
    Bounds* top = subBounds[TOP];
    if (cut(r, top, clip)) ImageOps::blendStretched(target, img, sc, 0, true, top, r, p);
    Bounds* bottom = subBounds[BOTTOM];
    // The bottom strip starts one row below the stretch row and takes the ih - 1 - sr rows that
    // are left; the top strip uses rows 0 to sr - 1.
    if (cut(r, bottom, clip)) ImageOps::blendStretched(target, img, sc, sr + 1, true, bottom, r, p);
    Bounds* left = subBounds[LEFT];
    if (cut(r, left, clip)) ImageOps::blendStretched(target, img, 0, sr, false, left, r, p);
    Bounds* right = subBounds[RIGHT];
    if (cut(r, right, clip)) ImageOps::blendStretched(target, img, sc + 1, sr, false, right, r, p);
}

Osp::Base::String* PaStretcher::toString() {
    StringBuffer sb;
    sb.append("PaStretcher ");
    StrUtils::appendHexInt(&sb, hashCode());
    sb.append(": ");
    AppImage* img = image();
    if (img != nullptr)
        sb.append(static_cast<GnoObject*>(img));
    else
        sb.append("null");
    sb.append(", stretchColumn = ")->append(stretchColumn)->append(", stretchRow = ")->append(stretchRow);
    sb.append(", ")->append(static_cast<GnoObject*>(bounds));
    appendPixProps(&sb);
    return sb.toString();
}
