/*
 * Holds the rectangle and pixel properties that concrete painters draw with. The rectangle exists
 * from construction to destruction, so the accessors read it without a null check, and
 * combineProps merges the painter's own properties with those of one call.
 */
#include "AbstractPainter.h"

#include "fmk/StringBuffer.h"
#include "pixels/Bounds.h"
#include "pixels/PixProps.h"

AbstractPainter::AbstractPainter() { dynamic_ctor(); }
AbstractPainter::~AbstractPainter() { dynamic_dtor(); }

void AbstractPainter::dynamic_ctor() {
    bounds = new Bounds(0, 0, 0, 0);
    pixProps = nullptr;
}

void AbstractPainter::dynamic_dtor() {
    delete bounds;
    bounds = nullptr;
    delete pixProps;
    pixProps = nullptr;
}

bool AbstractPainter::setBounds(Bounds* b) { return bounds->setBounds(b); }

void AbstractPainter::getBounds(Bounds* b) { bounds->getBounds(b); }

PixProps* AbstractPainter::getPixProps() { return pixProps; }

void AbstractPainter::setPixProps(PixProps* p) {
    // Giving the same object again must change nothing, since the delete below would otherwise
    // leave pixProps pointing at destroyed properties.
    if (p == pixProps) return;
    delete pixProps;
    pixProps = p;
}

std::int32_t AbstractPainter::getX() { return bounds->x; }
std::int32_t AbstractPainter::getY() { return bounds->y; }
std::int32_t AbstractPainter::getWidth() { return bounds->w; }
std::int32_t AbstractPainter::getHeight() { return bounds->h; }

PixProps* AbstractPainter::combineProps(PixProps* props) {
    PixProps* p = PixProps::alloc();
    p->set(pixProps, props);
    return p;
}

void AbstractPainter::appendPixProps(StringBuffer* sb) {
    if (pixProps == nullptr) return;
    Osp::Base::String* text = pixProps->toString();
    sb->append(", ")->append(text);
    delete text;
}
