#pragma once
// The application's event hub: the list of pending events ordered by due time, the registered
// listeners and the pause and dispose flags. Every member is static.
//
// Nothing sleeps and no timer exists: a delay is an event with a due time on the millisecond
// clock, and the main loop hands out at most one due event per iteration (dispatchStep). Pause and
// resume are delivered at once, without queueing.

#include <cstdint>

#include "Osp/Base/String.h"

class AppImage;
class Bounded;
class Bounds;
class Event;
class GnoObject;
class InputStream;
class Listener;
class TfCanvas;
class TfMidlet;
class Vector;

class Tf {
public:
    Tf();
    ~Tf();

    // Creates the type keys and the empty lists; clears the flags.
    static void static_ctor();
    // Destroys the keys, every pending event and the lists.
    static void static_dtor();

    // Event types and key sub-types. Each is one string object for the life of the application;
    // events are matched against them by identity.
    static Osp::Base::String* EV_T_SYS_PAUSE;
    static Osp::Base::String* EV_T_SYS_RESUME;
    static Osp::Base::String* EV_T_SYS_DISPOSE;
    static Osp::Base::String* EV_T_KEY_PRESS;
    static Osp::Base::String* EV_T_KEY_RELEASE;
    static Osp::Base::String* EV_T_POINTER_RELEASE;
    static Osp::Base::String* EV_T_UPDATE;
    // The pointer moved while down ("PointerDrag", no sub-type or data; the drag itself is in
    // TfCanvas). At most one is pending: a newer move replaces it.
    static Osp::Base::String* EV_T_POINTER_DRAG;
    static Osp::Base::String* EV_ST_KEY_UP;
    static Osp::Base::String* EV_ST_KEY_DOWN;
    static Osp::Base::String* EV_ST_KEY_LEFT;
    static Osp::Base::String* EV_ST_KEY_RIGHT;
    static Osp::Base::String* EV_ST_KEY_LSK;
    static Osp::Base::String* EV_ST_KEY_MSK;
    static Osp::Base::String* EV_ST_KEY_RSK;

    // Head of the pending list (earliest due), null when empty. The list owns its events.
    static Event* firstEvent;
    // Registered listeners in registration order, without duplicates; not owned.
    static Vector* listeners;
    // The listeners selected for the event being delivered; not owned.
    static Vector* receivers;
    static bool paused;
    // Clock value at which the current pause began.
    static std::int32_t pauseMs;
    // Set once by dispose(), never cleared.
    static bool isDisposed;
    // The application object; set by its constructor, not owned.
    static TfMidlet* midlet;

    // Schedules an event due delay ms from now (0: due now; negative: already overdue). Events
    // due at the same moment are handed out in the order they were scheduled.
    static void schedEvent(Osp::Base::String* type, Osp::Base::String* subType, GnoObject* data, std::int32_t delay);
    // Schedules a pointer event of that type at (x, y) (Event::packedX, packedY), without a
    // payload or a sub-type, as schedEvent does.
    static void schedPointer(Osp::Base::String* type, std::int32_t x, std::int32_t y, std::int32_t delay);
    // Removes and destroys every pending event of the type and, when subType is not null, of that
    // very sub-type key.
    static void unschedule(Osp::Base::String* type, Osp::Base::String* subType);

    // Appends the listener unless it is already registered.
    static void registerListener(Listener* l);
    // Removes the listener; false when it was not registered.
    static bool unregisterListener(Listener* l);
    // Rebuilds receivers: the registered listeners that subscribe to type.
    static void setReceivers(Osp::Base::String* type);
    // Calls onEvent on each receiver. The walk reads the receiver list live, by index, so a
    // receiver that pauses or resumes (which rebuilds the list) changes who gets the rest.
    static void deliverToReceivers(Event* ev);

    // One dispatch step of the main loop: after dispose() a SysDispose to its receivers; while
    // paused nothing; otherwise the head event, if it is due, is removed, delivered and destroyed.
    static void dispatchStep();

    // Pauses or resumes, delivering SysPause or SysResume at once. Resuming moves every pending
    // due time on by the length of the pause, so each keeps the delay it had left.
    static void setPaused(bool p);
    static bool isPaused();
    // Begins shut-down: from now on every dispatch step delivers SysDispose. A paused application
    // first receives SysResume.
    static void dispose();

    static TfMidlet* getMidlet();

    // Walks the pending list; prints nothing.
    static void printEvents();
    // Hooks with empty bodies.
    static void mainLoop();
    static void dumpToFile(AppImage* image, Osp::Base::String* name);
    static void alertAndWait(Osp::Base::String* title, Osp::Base::String* text);

    // Decodes the whole PNG stream into a new ARGB image (not premultiplied), owned by the
    // caller. Undecodable data gives an empty 0 x 0 image; null only when in is null or memory
    // runs out. The stream is neither closed nor deleted.
    static AppImage* loadImage(InputStream* in);
    // The same; failure, when not null, gets null for a decoded image and otherwise a sentence
    // saying why there is none ("the file is empty", the decoder's reason; a constant string).
    static AppImage* loadImage(InputStream* in, const char** failure);

    // ---- Canvas and drawing services --------------------------------------------------------
    // The canvas, owned; made by static_ctor after the two vectors.
    static TfCanvas* canvas;
    // Scratch rectangle for flush(Bounded*), owned; made by static_ctor after the keys.
    static Bounds* tb;
    // The 240 x 320 back buffer all screens paint into.
    static AppImage* getScreen();
    // Asks that the whole screen or an area be shown: the area goes to the canvas's repaint
    // requests and the flush to the host's flush hook (TfCanvas::setFlushHook), which shows a
    // frame flushed in the middle of an event before the event paints over it.
    static void flush();
    static void flush(Bounded* area);
    static void flush(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

private:
    // Links ev into the pending list behind every event due at or before it.
    static void insertByTime(Event* ev);
};
