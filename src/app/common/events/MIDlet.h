#pragma once
// The small-device application interface: life-cycle operations for the application object and
// access to the resource files.

#include "Osp/Base/String.h"
#include "fmk/GnoObject.h"

class FileInputStream;

class MIDlet : public GnoObject {
public:
    MIDlet();
    ~MIDlet() override;

    virtual void destroyApp(bool unconditional) = 0;
    virtual void pauseApp() = 0;
    virtual void startApp() = 0;

    // A new stream on the resource file at path (used unchanged, e.g. "/Res/bmf15.bmf"); the
    // caller closes and deletes it. A file that cannot be opened gives a stream with nothing to
    // read.
    static FileInputStream* getResourceAsStream(Osp::Base::String& path);
    static FileInputStream* getResourceAsStream(Osp::Base::String* path);
    static FileInputStream* getResourceAsStream(const char* utf8Path);

    // Null: the application has no properties.
    Osp::Base::String* getAppProperty(Osp::Base::String* key);
    // Nothing to do on this platform.
    void platformRequest(Osp::Base::String* url);
    void notifyDestroyed();

    static void static_ctor() {}
    static void static_dtor() {}
};
