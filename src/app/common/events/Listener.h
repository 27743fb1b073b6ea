#pragma once
// Everything that receives events from the scheduler: in this application the current screen.

#include "Osp/Base/String.h"
#include "fmk/GnoObject.h"

class Event;

class Listener : public GnoObject {
public:
    // Handles one event. The event belongs to the caller and must not be kept.
    virtual void onEvent(Event* ev) = 0;
    // The array (with its length in the array header) of the type keys this listener wants, or
    // null for none. The array stays with the listener.
    virtual Osp::Base::String** getSubscriptions() = 0;
};
