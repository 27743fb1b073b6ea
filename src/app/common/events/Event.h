#pragma once
// One scheduled happening: a type key, an optional sub-type key, a payload and the due time on the
// millisecond clock. Pending events form a doubly linked list ordered by due time; the list (the
// scheduler) owns them, an event owns nothing it points to.

#include <cstdint>

#include "Osp/Base/String.h"

class GnoObject;

class Event {
public:
    // Type keys are compared by identity, never by their text.
    Event(Osp::Base::String* type, Osp::Base::String* subType, GnoObject* data, std::int32_t time);
    virtual ~Event();

    // Links e in front of this event.
    virtual void insertBeforeMe(Event* e);
    // Links e behind this event. The old successor's back link is left alone: this is only ever
    // applied to the tail of the list.
    virtual void insertAfterMe(Event* e);
    // Joins the neighbours to each other and clears this event's own links.
    virtual void detachMe();
    // Debugging text; none is built.
    virtual Osp::Base::String* toString();

    // The point of a pointer release (Tf::schedPointer), in logical pixels, whole: any values,
    // a release above the screen has a negative y. (0, 0) for every other event.
    std::int32_t packedX() const { return x; }
    std::int32_t packedY() const { return y; }

    Osp::Base::String* type;
    Osp::Base::String* subType;
    GnoObject* data;
    std::int32_t time;
    Event* prev;
    Event* next;
    std::int32_t x = 0; // the point of a pointer release
    std::int32_t y = 0;
};
