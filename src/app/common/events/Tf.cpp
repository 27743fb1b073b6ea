/*
 * Keeps the queue of timed events and hands them to the listeners that subscribe to their type.
 * schedEvent and schedPointer stamp an event with its due time and insertByTime sorts it in; each
 * dispatchStep then takes at most one due event off the head, rebuilds receivers for its type,
 * delivers it and deletes it. Pause, resume and dispose events bypass the queue through deliverNow
 * but use the same shared receivers list. static_ctor must run before anything is scheduled or
 * registered, as it creates the keys and vectors and empties the queue.
 */
#include "Tf.h"

#include "Event.h"
#include "Listener.h"
#include "TfCanvas.h"
#include "fmk/GnoArray.h"
#include "fmk/GnoImage.h"
#include "fmk/InputStream.h"
#include "fmk/System.h"
#include "fmk/Vector.h"
#include "pixels/AppImage.h"
#include "pixels/Bounds.h"

using Osp::Base::String;

TfCanvas* Tf::canvas = nullptr;
Bounds* Tf::tb = nullptr;
String* Tf::EV_T_SYS_PAUSE = nullptr;
String* Tf::EV_T_SYS_RESUME = nullptr;
String* Tf::EV_T_SYS_DISPOSE = nullptr;
String* Tf::EV_T_KEY_PRESS = nullptr;
String* Tf::EV_T_KEY_RELEASE = nullptr;
String* Tf::EV_T_POINTER_RELEASE = nullptr;
String* Tf::EV_T_UPDATE = nullptr;
String* Tf::EV_T_POINTER_DRAG = nullptr;
String* Tf::EV_ST_KEY_UP = nullptr;
String* Tf::EV_ST_KEY_DOWN = nullptr;
String* Tf::EV_ST_KEY_LEFT = nullptr;
String* Tf::EV_ST_KEY_RIGHT = nullptr;
String* Tf::EV_ST_KEY_LSK = nullptr;
String* Tf::EV_ST_KEY_MSK = nullptr;
String* Tf::EV_ST_KEY_RSK = nullptr;

Event* Tf::firstEvent = nullptr;
Vector* Tf::listeners = nullptr;
Vector* Tf::receivers = nullptr;
bool Tf::paused = false;
std::int32_t Tf::pauseMs = 0;
bool Tf::isDisposed = false;
TfMidlet* Tf::midlet = nullptr;

namespace {

// Clock arithmetic wraps like the 32-bit clock itself; signed overflow must not happen.
std::int32_t addMs(std::int32_t a, std::int32_t b) {
    // Unsigned addition wraps by definition: 2147483647 plus 1 ms gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t subMs(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Takes the pointer by reference so that the static member itself becomes null.
void deleteKey(String*& key) {
    delete key;
    key = nullptr;
}

// Delivers a one-off system event (no sub-type, no data, time 0) to the receivers of its type.
void deliverNow(String* type) {
    // This replaces the shared receivers list, also when a listener pauses or resumes from inside
    // onEvent while an outer delivery is still walking it.
    Tf::setReceivers(type);
    // The event lives on the stack and is gone when this function returns, so a receiver must not
    // keep its address.
    Event ev(type, nullptr, nullptr, 0);
    Tf::deliverToReceivers(&ev);
}

} // namespace

Tf::Tf() = default;
Tf::~Tf() = default;

void Tf::static_ctor() {
    EV_T_SYS_PAUSE = new String("SysPause");
    EV_T_SYS_RESUME = new String("SysResume");
    EV_T_SYS_DISPOSE = new String("SysDispose");
    EV_T_KEY_PRESS = new String("KeyPress");
    EV_T_KEY_RELEASE = new String("KeyRelease");
    EV_T_POINTER_RELEASE = new String("PointerRelease");
    EV_T_UPDATE = new String("Update");
    EV_T_POINTER_DRAG = new String("PointerDrag");
    EV_ST_KEY_UP = new String("KeyUp");
    EV_ST_KEY_DOWN = new String("KeyDown");
    EV_ST_KEY_LEFT = new String("KeyLeft");
    EV_ST_KEY_RIGHT = new String("KeyRight");
    EV_ST_KEY_LSK = new String("KeyLsk");
    EV_ST_KEY_MSK = new String("KeyMsk");
    EV_ST_KEY_RSK = new String("KeyRsk");
    tb = new Bounds();
    firstEvent = nullptr;
    listeners = new Vector();
    receivers = new Vector();
    midlet = nullptr;
    canvas = new TfCanvas();
    paused = false;
    pauseMs = 0;
    isDisposed = false;
}

void Tf::static_dtor() {
    deleteKey(EV_T_SYS_PAUSE);
    deleteKey(EV_T_SYS_RESUME);
    deleteKey(EV_T_SYS_DISPOSE);
    deleteKey(EV_T_KEY_PRESS);
    deleteKey(EV_T_KEY_RELEASE);
    deleteKey(EV_T_POINTER_RELEASE);
    deleteKey(EV_T_UPDATE);
    deleteKey(EV_T_POINTER_DRAG);
    deleteKey(EV_ST_KEY_UP);
    deleteKey(EV_ST_KEY_DOWN);
    deleteKey(EV_ST_KEY_LEFT);
    deleteKey(EV_ST_KEY_RIGHT);
    deleteKey(EV_ST_KEY_LSK);
    deleteKey(EV_ST_KEY_MSK);
    deleteKey(EV_ST_KEY_RSK);
    // The keys are already deleted here. That does no harm, because destroying an event only
    // clears its key pointers and never reads the strings.
    while (firstEvent) {
        Event* ev = firstEvent;
        // The head moves on before detachMe, which clears the event's next link.
        firstEvent = ev->next;
        ev->detachMe();
        delete ev;
    }
    delete listeners;
    listeners = nullptr;
    delete receivers;
    receivers = nullptr;
    delete tb;
    tb = nullptr;
    delete canvas;
    canvas = nullptr;
}

void Tf::schedPointer(String* type, std::int32_t x, std::int32_t y, std::int32_t delay) {
    Event* ev = new Event(type, nullptr, nullptr, addMs(System::currentTimeMillis(), delay));
    ev->x = x;
    ev->y = y;
    insertByTime(ev);
}

void Tf::schedEvent(String* type, String* subType, GnoObject* data, std::int32_t delay) {
    insertByTime(new Event(type, subType, data, addMs(System::currentTimeMillis(), delay)));
}

// With events due at 10, 20 and 20, a new one due at 15 goes before the first 20, and a new one
// due at 20 goes behind both.
void Tf::insertByTime(Event* ev) {
    if (!firstEvent) {
        firstEvent = ev;
        return;
    }
    // Behind every event due at or before it, so equal due times keep their scheduling order.
    Event* cur = firstEvent;
    for (;;) {
        if (cur->time > ev->time) {
            cur->insertBeforeMe(ev);
            // insertBeforeMe changes only the links between events, so a new first event has to be
            // made the head here.
            if (cur == firstEvent) firstEvent = ev;
            return;
        }
        if (!cur->next) {
            cur->insertAfterMe(ev);
            return;
        }
        cur = cur->next;
    }
}

void Tf::unschedule(String* type, String* subType) {
    Event* cur = firstEvent;
    while (cur) {
        // Read in advance, since detachMe clears the link and the event may then be deleted.
        Event* next = cur->next;
        // Keys are compared as pointers: a different String with the same text matches nothing.
        // The payload of a removed event is not freed.
        if (cur->type == type && (!subType || cur->subType == subType)) {
            if (cur == firstEvent) firstEvent = next;
            cur->detachMe();
            delete cur;
        }
        cur = next;
    }
}

void Tf::registerListener(Listener* l) {
    if (!listeners->contains(l)) listeners->addElement(l);
}

bool Tf::unregisterListener(Listener* l) { return listeners->removeElement(l); }

void Tf::setReceivers(String* type) {
    receivers->removeAllElements();
    for (std::int32_t i = 0; i < listeners->size(); i++) {
        Listener* l = static_cast<Listener*>(listeners->elementAt(i));
        String** subs = l->getSubscriptions();
        if (!subs) continue;
        for (std::int32_t k = arrLen(subs) - 1; k >= 0; k--) {
            if (subs[k] == type) {
                receivers->addElement(l);
                // One match is enough; going on could add a listener twice if its array repeats
                // the key.
                break;
            }
        }
    }
}

void Tf::deliverToReceivers(Event* ev) {
    for (std::int32_t i = 0; i < receivers->size(); i++) {
        static_cast<Listener*>(receivers->elementAt(i))->onEvent(ev);
    }
}

// Disposal goes before pause, and pause before the queue. An event that is overdue by several
// steps simply waits, as each call delivers one event at most.
void Tf::dispatchStep() {
    std::int32_t now = System::currentTimeMillis();
    if (isDisposed) {
        // The pending list is not served any more.
        deliverNow(EV_T_SYS_DISPOSE);
    } else if (paused) {
        // Only the receivers list is rebuilt; nothing is delivered, and the pending events stay
        // where they are.
        setReceivers(EV_T_SYS_PAUSE);
    } else if (firstEvent && firstEvent->time <= now) {
        Event* ev = firstEvent;
        firstEvent = ev->next;
        // Taken out of the list before delivery, so that a receiver calling unschedule for this
        // type cannot find and delete the event it is handling. It also leaves receivers free to
        // schedule new events.
        ev->detachMe();
        setReceivers(ev->type);
        deliverToReceivers(ev);
        delete ev;
    }
}

void Tf::setPaused(bool p) {
    // A repeated pause stops here, which keeps pauseMs at the moment the pause really began.
    if (p == paused) return;
    // Set before the delivery, so that a receiver asking isPaused gets the new state.
    paused = p;
    std::int32_t now = System::currentTimeMillis();
    if (p) {
        pauseMs = now;
        deliverNow(EV_T_SYS_PAUSE);
    } else {
        std::int32_t d = subMs(now, pauseMs);
        // Paused at 1000 and resumed at 5000, an event due at 1300 moves to 5300 and still has 300
        // ms to go. The equal shift keeps the list in order. It is done before SysResume is
        // delivered, so events scheduled by its receivers are not shifted.
        for (Event* ev = firstEvent; ev; ev = ev->next) ev->time = addMs(ev->time, d);
        deliverNow(EV_T_SYS_RESUME);
    }
}

bool Tf::isPaused() { return paused; }

void Tf::dispose() {
    // Set first, so a receiver of the SysResume that may follow already sees the application as
    // disposed.
    isDisposed = true;
    setPaused(false);
}

TfMidlet* Tf::getMidlet() { return midlet; }

void Tf::printEvents() {
    for (Event* ev = firstEvent; ev; ev = ev->next) {
    }
}

void Tf::mainLoop() {}
void Tf::dumpToFile(AppImage*, String*) {}
void Tf::alertAndWait(String*, String*) {}

AppImage* Tf::loadImage(InputStream* in) { return loadImage(in, nullptr); }

AppImage* Tf::loadImage(InputStream* in, const char** failure) {
    if (failure) *failure = nullptr;
    if (!in) return nullptr;
    // The count reported here is taken as the size of the whole picture, and a negative one as 0.
    std::int32_t n = in->available();
    if (n < 0) n = 0;
    signed char* data = newArr<signed char>(n);
    if (!data) return nullptr;
    in->read(data);
    GnoImage* decoded = GnoImage::createImage(data, 0, n);
    // Undecodable data may show as a null image or as one of zero width, so both are treated as a
    // failure.
    if (failure && (!decoded || decoded->getWidth() == 0)) {
        // Asked again for its reason (only when it failed, so that a good picture decodes once).
        std::uint16_t* px = nullptr;
        std::uint8_t* al = nullptr;
        std::int32_t w = 0, h = 0;
        bool tr = false;
        if (n == 0) {
            *failure = "the file is empty";
        } else if (GnoImage::png2native(reinterpret_cast<unsigned char*>(data), n, &px, &al, &w, &h, &tr, failure) ==
                   0) {
            // The second decode succeeded after all, so it gave no reason; its pixel and alpha
            // buffers are released and a general sentence is used.
            deleteArrFunc(px);
            deleteArrFunc(al);
            *failure = "it cannot be decoded";
        }
    }
    // Released only now, because the second decode above reads the same bytes.
    deleteArrFunc(data);
    if (!decoded) return nullptr;
    std::int32_t w = decoded->getWidth();
    std::int32_t h = decoded->getHeight();
    AppImage* image = new AppImage(w, h);
    // Rows are copied without gaps, w pixels to each. An empty picture skips the copy and is
    // returned as an empty image.
    if (image->pixels && w > 0 && h > 0) decoded->getRGB(image->pixels, 0, w, 0, 0, w, h);
    delete decoded;
    return image;
}

AppImage* Tf::getScreen() { return canvas ? canvas->screen : nullptr; }

void Tf::flush() {
    if (!canvas) return;
    canvas->repaint();
    TfCanvas::flushed(0, 0, TfCanvas::SCREEN_W, TfCanvas::SCREEN_H);
}

void Tf::flush(Bounded* area) {
    if (!area) {
        flush();
        return;
    }
    // tb is shared by all calls, but its four values are passed on as copies, so a later flush
    // that overwrites it does not change this one.
    area->getBounds(tb);
    flush(tb->x, tb->y, tb->w, tb->h);
}

void Tf::flush(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    if (!canvas) return;
    canvas->repaint(x, y, w, h);
    TfCanvas::flushed(x, y, w, h);
}
