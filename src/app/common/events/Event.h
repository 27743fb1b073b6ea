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

    // A pointer release carries its point in the payload: x in the high 16 bits, y in the low 16.
    static GnoObject* packPoint(std::int32_t x, std::int32_t y);
    // The payload read as the packed 32-bit value.
    std::uint32_t packedData() const;
    // Decoded coordinates of a packed point, both unsigned (a negative coordinate decodes large).
    std::int32_t packedX() const { return static_cast<std::int32_t>(packedData() >> 16); }
    std::int32_t packedY() const { return static_cast<std::int32_t>(packedData() & 0xFFFFu); }

    Osp::Base::String* type;
    Osp::Base::String* subType;
    GnoObject* data;
    std::int32_t time;
    Event* prev;
    Event* next;
};
