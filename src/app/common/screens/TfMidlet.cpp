/*
 * Starts and ends the program's classes from one table that pairs each class name with its
 * initialiser and finaliser. The constructor walks the whole table and then publishes the object
 * as Tf::midlet; the destructor walks it again in the same direction and then clears the pointer.
 * Tools can run a chosen few by name through runNamed(), which keeps the table's order whatever
 * order the names come in. The position of a row is therefore the only statement of what depends
 * on what.
 */
#include "TfMidlet.h"

#include <cstring>

#include "FirstLang.h"
#include "Fx.h"
#include "G.h"
#include "Header.h"
#include "Main.h"
#include "Menu.h"
#include "Message.h"
#include "MessageAndQuit.h"
#include "Notice.h"
#include "Options.h"
#include "Parlomat.h"
#include "Play.h"
#include "Playing.h"
#include "Process.h"
#include "Progress.h"
#include "Record.h"
#include "Recording.h"
#include "Save.h"
#include "Scroller.h"
#include "SkBar.h"
#include "Splash.h"
#include "VolumeOverlay.h"
#include "audio/AudioDev.h"
#include "audio/FileOps.h"
#include "events/State.h"
#include "events/Tf.h"
#include "events/TfCanvas.h"
#include "fmk/Math.h"
#include "fmk/MathUtils.h"
#include "fmk/Rnd.h"
#include "fmk/StrUtils.h"
#include "fmk/VectorUtils.h"
#include "fonts/BitMapFont.h"
#include "painters/AbstractPainter.h"
#include "painters/PaColor.h"
#include "painters/PaImage.h"
#include "painters/PaStretcher.h"
#include "painters/PaTextArea.h"
#include "painters/PaTextLabel.h"
#include "painters/Painter.h"
#include "painters/PainterArray.h"
#include "pixels/AppImage.h"
#include "pixels/Bounded.h"
#include "pixels/Bounds.h"
#include "pixels/ImageOps.h"
#include "pixels/PixProps.h"
#include "pixels/Point.h"
#include "resources/Res.h"
#include "resources/ResFont.h"
#include "resources/ResImage.h"
#include "resources/ResNull.h"
#include "resources/ResObject.h"
#include "resources/ResString.h"
#include "resources/Resource.h"
#include "resources/Str.h"
#include "voice/GranularSynth.h"
#include "voice/Lpc.h"
#include "voice/MeanFilter.h"
#include "voice/WavProc.h"
#include "voice/WavProps.h"
#include "voice/WavStore.h"
#include "voice/WpMicPostProc.h"
#include "voice/WpNoEffect.h"
#include "voice/WpPitchAndTimeStretch.h"
#include "voice/WpReverse.h"

// The name is the class's own spelling turned into text, which is what indexOf() and runNamed()
// compare. A class needs both functions, even if empty, to stand in the table.
#define CLASS_INIT(C)                                                                                                  \
    { #C, &C::static_ctor, &C::static_dtor }

namespace {

// A new class goes below every class its static_ctor() reads: G stands after Str, and Menu and
// VolumeOverlay after G. The finalisers run from the top as well, so a static_dtor() must not use
// what a row above it has already released.
const TfMidlet::ClassInit CLASSES[] = {
    // The resource classes.
    CLASS_INIT(Res),
    CLASS_INIT(ResFont),
    CLASS_INIT(ResImage),
    CLASS_INIT(ResNull),
    CLASS_INIT(ResObject),
    CLASS_INIT(Resource),
    CLASS_INIT(ResString),
    // Framework, toolkit, audio and screens.
    CLASS_INIT(AbstractPainter),
    CLASS_INIT(AppImage),
    CLASS_INIT(AudioDev),
    CLASS_INIT(Tf),
    CLASS_INIT(TfCanvas),
    CLASS_INIT(BitMapFont),
    CLASS_INIT(Bounded),
    CLASS_INIT(Bounds),
    CLASS_INIT(FileOps),
    CLASS_INIT(FirstLang),
    CLASS_INIT(Fx),
    CLASS_INIT(GranularSynth),
    CLASS_INIT(Header),
    CLASS_INIT(ImageOps),
    CLASS_INIT(Lpc),
    CLASS_INIT(Main),
    CLASS_INIT(Math),
    CLASS_INIT(MathUtils),
    CLASS_INIT(MeanFilter),
    CLASS_INIT(Message),
    CLASS_INIT(MessageAndQuit),
    CLASS_INIT(Notice),
    CLASS_INIT(Options),
    CLASS_INIT(PaColor),
    CLASS_INIT(PaImage),
    CLASS_INIT(Painter),
    CLASS_INIT(PainterArray),
    CLASS_INIT(PaStretcher),
    CLASS_INIT(PaTextArea),
    CLASS_INIT(PaTextLabel),
    CLASS_INIT(PixProps),
    CLASS_INIT(Play),
    CLASS_INIT(Playing),
    CLASS_INIT(Point),
    CLASS_INIT(Process),
    CLASS_INIT(Progress),
    CLASS_INIT(Record),
    CLASS_INIT(Recording),
    CLASS_INIT(Rnd),
    CLASS_INIT(Save),
    CLASS_INIT(Scroller),
    CLASS_INIT(SkBar),
    CLASS_INIT(Splash),
    CLASS_INIT(State),
    CLASS_INIT(Str),
    CLASS_INIT(StrUtils),
    CLASS_INIT(VectorUtils),
    CLASS_INIT(Parlomat),
    CLASS_INIT(WavStore),
    CLASS_INIT(WavProc),
    CLASS_INIT(WavProps),
    CLASS_INIT(WpMicPostProc),
    CLASS_INIT(WpNoEffect),
    CLASS_INIT(WpPitchAndTimeStretch),
    CLASS_INIT(WpReverse),
    // The globals, then the list widget that reads their font.
    CLASS_INIT(G),
    CLASS_INIT(Menu),
    // The volume shown after a change: the window image and G's font.
    CLASS_INIT(VolumeOverlay),
};

} // namespace

#undef CLASS_INIT

// The length is computed from the array, so an added row is counted without further change. The
// pointer is to static data and must not be freed.
const TfMidlet::ClassInit* TfMidlet::classes(std::int32_t& count) {
    count = static_cast<std::int32_t>(sizeof CLASSES / sizeof CLASSES[0]);
    return CLASSES;
}

// The match is exact, case included: "ResFont" gives 1, "resfont" gives -1.
std::int32_t TfMidlet::indexOf(const char* name) {
    std::int32_t n = 0;
    const ClassInit* c = classes(n);
    for (std::int32_t i = 0; i < n; i++)
        if (std::strcmp(c[i].name, name) == 0) return i;
    return -1;
}

void TfMidlet::static_ctors() {
    for (const ClassInit& c : CLASSES) c.ctor();
}

void TfMidlet::static_dtors() {
    for (const ClassInit& c : CLASSES) c.dtor();
}

namespace {

// Runs ctor or dtor of the named classes in table order; false (nothing run) for an unknown name.
bool runNamed(const std::vector<const char*>& only, bool init) {
    // All names are checked before anything runs, so one misspelt name cannot leave half of the
    // set initialised. An empty list passes and runs nothing.
    for (const char* name : only)
        if (TfMidlet::indexOf(name) < 0) return false;
    // The table is the outer loop, so the names G, Str run Str first and then G.
    for (const TfMidlet::ClassInit& c : CLASSES) {
        for (const char* name : only) {
            if (std::strcmp(c.name, name) == 0) {
                (init ? c.ctor : c.dtor)();
                // Leaving the inner loop here makes a name given twice run its class once.
                break;
            }
        }
    }
    return true;
}

} // namespace

// Classes that the named ones depend on are not added; the caller has to name them too.
bool TfMidlet::static_ctors(const std::vector<const char*>& only) { return runNamed(only, true); }

bool TfMidlet::static_dtors(const std::vector<const char*>& only) { return runNamed(only, false); }

// The pointer is set after the initialisers, Tf's own among them, so none of them can overwrite
// it, and none can reach this object through it yet.
TfMidlet::TfMidlet() {
    static_ctors();
    Tf::midlet = this;
}

TfMidlet::~TfMidlet() {
    static_dtors();
    Tf::midlet = nullptr;
}

// With false the request is dropped and the application runs on.
void TfMidlet::destroyApp(bool unconditional) {
    if (unconditional) Tf::dispose();
}

void TfMidlet::pauseApp() { Tf::setPaused(true); }
