#pragma once
// The framework's application object. Its constructor runs every class initialiser of the
// program in one fixed order and registers the object as Tf::midlet; its destructor runs every
// class finaliser in the same order (not reversed). The order carries the dependencies: the
// resource registry exists before anything registers fonts or strings; the scheduler and its
// canvas (with the back buffer) exist before the globals take the screen; the string ids exist
// before the globals build the effect list; the list widget reads the globals' font.

#include <cstdint>
#include <vector>

#include "events/MIDlet.h"

class TfMidlet : public MIDlet {
public:
    TfMidlet();
    ~TfMidlet() override;

    // Tf::dispose() when unconditional.
    void destroyApp(bool unconditional) override;
    // Tf::setPaused(true).
    void pauseApp() override;
    void startApp() override {}
    // Hooks for the application: once after creation, once before destruction.
    virtual void onInit() {}
    virtual void onShutDown() {}

    // One class of the start-up table.
    struct ClassInit {
        const char* name;
        void (*ctor)();
        void (*dtor)();
    };
    // The table in start-up order, and its length.
    static const ClassInit* classes(std::int32_t& count);
    // The position of a class in the table, -1 when it is not there.
    static std::int32_t indexOf(const char* name);

    // Every initialiser, in table order.
    static void static_ctors();
    // Every finaliser, in table order.
    static void static_dtors();
    // Only the named classes (a tool or a test that needs a few), still in table order. False,
    // and nothing run, when a name is not in the table.
    static bool static_ctors(const std::vector<const char*>& only);
    static bool static_dtors(const std::vector<const char*>& only);

    static void static_ctor() {}
    static void static_dtor() {}
};
