#pragma once
// A font resource: a .bmf file loaded on first use.

#include "Osp/Base/String.h"
#include "Resource.h"

class BitMapFont;

class ResFont : public Resource {
public:
    // The font file at path (taken; null reads as a missing file).
    explicit ResFont(Osp::Base::String* path);
    ~ResFont() override; // deletes the font and the path

    // The font, loading it first when none is held. A missing file gives the font reader's
    // fallback (only the missing-character box), which is kept.
    GnoObject* get() override;
    // Deletes the loaded font so that the next get() loads it again; earlier results of get()
    // must not be used afterwards.
    void free() override;
    std::int32_t getType() override;

    static void static_ctor() {}
    static void static_dtor() {}

    Osp::Base::String* path; // owned
    BitMapFont* font;        // owned, null until loaded
};
