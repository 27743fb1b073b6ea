/*
 * Links scheduled events into a doubly linked list and unlinks them, leaving the head pointer to
 * the list's holder, who must move it when the first event changes.
 */
#include "Event.h"

#include <cstdint>

Event::Event(Osp::Base::String* type_, Osp::Base::String* subType_, GnoObject* data_, std::int32_t time_)
    : type(type_), subType(subType_), data(data_), time(time_), prev(nullptr), next(nullptr) {}

Event::~Event() {
    // The keys and the payload belong to others.
    type = nullptr;
    subType = nullptr;
    data = nullptr;
}

void Event::insertBeforeMe(Event* e) {
    e->next = this;
    // Copied before prev is overwritten, or the old predecessor would be lost.
    e->prev = prev;
    prev = e;
    if (e->prev) e->prev->next = e;
}

void Event::insertAfterMe(Event* e) {
    e->prev = this;
    e->next = next;
    next = e;
}

void Event::detachMe() {
    if (prev) prev->next = next;
    if (next) next->prev = prev;
    prev = nullptr;
    next = nullptr;
}

Osp::Base::String* Event::toString() { return nullptr; }
