/*
 * Supplies the defaults a painter keeps unless its subclass overrides them.
 */
#include "Painter.h"

Painter::~Painter() {}

void Painter::paintOn(AppImage*, std::int32_t, std::int32_t, Bounded*, PixProps*) {}

void Painter::refresh() {}

PixProps* Painter::getPixProps() { return nullptr; }

void Painter::setPixProps(PixProps*) {}
