/*
 * Keeps the resources in a growing table where the id is the slot index. Registration wraps its
 * argument in a resource object and goes through addRes, which appends it; look-ups go through at,
 * which checks the id, and the typed ones then check the type code before casting. static_ctor
 * must run before anything is registered, as addRes deletes what it gets while there is no table.
 * Freeing by id leaves the resource in its slot, so ids keep their meaning, whereas static_dtor
 * deletes the resources themselves.
 */
#include "Res.h"

#include "ResFont.h"
#include "ResImage.h"
#include "ResNull.h"
#include "ResObject.h"
#include "ResReport.h"
#include "ResString.h"
#include "fmk/GnoArray.h"
#include "fmk/Vector.h"
#include "fonts/BitMapFont.h"
#include "pixels/AppImage.h"

using Osp::Base::String;

Resource** Res::resources = nullptr;
std::int32_t Res::nextId = 0;
std::int32_t Res::currLangIndex = 0;

Res::Res() = default;
Res::~Res() = default;

void Res::static_ctor() {
    ResReport::clear();
    resources = newArr<Resource*>(INITIAL_SLOTS);
    nextId = 0;
    currLangIndex = 0;
    // Must be the first registration: it takes id 0, which addRes also returns on failure, so a
    // failed id leads to this entry.
    addRes(new ResNull());
    // The font class's own initialiser runs later; if its name already exists, keep a copy.
    String* defaultFont = BitMapFont::DEFAULT_FONT_NAME;
    // The entry is added even without a name, so that the strings after it still start at id 2.
    addFont(defaultFont ? new String(*defaultFont) : nullptr);
    addStr("Ok");
    addStr("Cancel");
    addStr("Continue");
    addStr("Abort");
    addStr("Back");
    addStr("Select");
    addStr("Yes");
    addStr("No");
    addStr("Options");
    addStr("More");
}

void Res::static_dtor() {
    for (std::int32_t i = 0; i < arrLen(resources); i++) delete resources[i];
    deleteArrFunc(resources);
    resources = nullptr;
    // With nextId at 0 the at function refuses every id, and the null table makes later addRes
    // calls delete their argument.
    nextId = 0;
    ResReport::clear();
}

std::int32_t Res::addRes(Resource* r) {
    if (!resources) {
        // After finalisation nothing can be kept.
        delete r;
        return Null;
    }
    std::int32_t len = arrLen(resources);
    // A table of 100 slots grows when id 99 is about to be given out, to 99 + 20 + 1 = 120 slots,
    // and next at id 119.
    if (nextId + 1 >= len) {
        // One free slot left: grow by 20 before using it.
        Resource** bigger = newArr<Resource*>(nextId + GROWTH + 1);
        // If the larger table can't be made, the old one stays and its last free slot is still
        // used; the following call tries to grow again.
        if (bigger) {
            for (std::int32_t i = 0; i < nextId && i < len; i++) bigger[i] = resources[i];
            deleteArrFunc(resources);
            resources = bigger;
            len = arrLen(resources);
        }
    }
    if (nextId >= len) {
        // No memory for a bigger table: nothing can be kept.
        delete r;
        return Null;
    }
    resources[nextId] = r;
    return nextId++;
}

std::int32_t Res::addStr(String* s) { return addRes(new ResString(s)); }

std::int32_t Res::addStr(const char* utf8) { return addStr(new String(utf8)); }

std::int32_t Res::addStr(const signed char* utf8) { return addStr(reinterpret_cast<const char*>(utf8)); }

std::int32_t Res::addStr(String** perLanguage) { return addRes(new ResString(perLanguage)); }

std::int32_t* Res::addLanguageNames(String** names) {
    std::int32_t n = arrLen(names);
    std::int32_t* ids = newArr<std::int32_t>(n);
    for (std::int32_t i = 0; i < n; i++) {
        std::int32_t id = addStr(names[i]);
        // The strings are registered even when the id array could not be made, so they pass to the
        // registry either way.
        if (ids) ids[i] = id;
    }
    return ids;
}

std::int32_t Res::addFont(String* path) { return addRes(new ResFont(path)); }

std::int32_t Res::addImage(String* path, bool premultiply) { return addImage(path, premultiply, false); }

std::int32_t Res::addImage(String* path, bool premultiply, bool opaque) {
    return addRes(new ResImage(path, premultiply, opaque));
}

std::int32_t Res::addImage(std::int32_t w, std::int32_t h) { return addRes(new ResImage(w, h)); }

std::int32_t Res::addImage(AppImage* image) { return addRes(new ResImage(image)); }

std::int32_t Res::addRes(GnoObject* obj) { return addRes(new ResObject(obj)); }

Resource* Res::at(std::int32_t id) {
    if (id < 0 || id >= nextId || id >= arrLen(resources)) return nullptr;
    return resources[id];
}

GnoObject* Res::getRes(std::int32_t id) {
    Resource* r = at(id);
    // No type check here, so this serves resources of every kind. For a font, get may load the
    // file during this call.
    return r ? r->get() : nullptr;
}

AppImage* Res::getImage(std::int32_t id) {
    Resource* r = at(id);
    if (!r || r->getType() != Resource::TYPE_IMAGE) return nullptr;
    return static_cast<AppImage*>(r->get());
}

BitMapFont* Res::getFont(std::int32_t id) {
    Resource* r = at(id);
    // The type code is tested before get is called, so asking for a font with another kind of id
    // loads nothing and the cast below fits.
    if (!r || r->getType() != Resource::TYPE_FONT) return nullptr;
    return static_cast<BitMapFont*>(r->get());
}

Vector* Res::getList(std::int32_t id) {
    Resource* r = at(id);
    if (!r || r->getType() != Resource::TYPE_OBJECT) return nullptr;
    // TYPE_OBJECT says only that some GnoObject is held, so the cast is checked at run time and
    // gives null for an object that is not a Vector.
    return dynamic_cast<Vector*>(r->get());
}

String** Res::getStrArray(std::int32_t id) {
    Resource* r = at(id);
    if (!r || r->getType() != Resource::TYPE_STRING) return nullptr;
    return static_cast<ResString*>(r)->getStrings();
}

String* Res::getStr(std::int32_t id) {
    String** arr = getStrArray(id);
    std::int32_t n = arrLen(arr);
    if (n == 0) return nullptr;
    // A single-language string ignores the current language, which lets one entry serve every
    // index.
    if (n == 1) return arr[0];
    // An array shorter than the language list falls back to its first entry.
    return currLangIndex >= 0 && currLangIndex < n ? arr[currLangIndex] : arr[0];
}

std::int32_t Res::getType(std::int32_t id) {
    Resource* r = at(id);
    return r ? r->getType() : -1;
}

bool Res::isString(std::int32_t id) { return getType(id) == Resource::TYPE_STRING; }
bool Res::isImage(std::int32_t id) { return getType(id) == Resource::TYPE_IMAGE; }
bool Res::isFont(std::int32_t id) { return getType(id) == Resource::TYPE_FONT; }
bool Res::isObject(std::int32_t id) { return getType(id) == Resource::TYPE_OBJECT; }

void Res::replaceStr(std::int32_t id, String* s) {
    Resource* r = at(id);
    if (!r || r->getType() != Resource::TYPE_STRING) {
        // The string passed to the registry with the call, so it is deleted here and the caller
        // must not use it after a refused replacement either.
        delete s;
        return;
    }
    static_cast<ResString*>(r)->replace(s);
}

void Res::replaceStr(std::int32_t id, String** perLanguage) {
    Resource* r = at(id);
    if (!r || r->getType() != Resource::TYPE_STRING) {
        // The strings go first, because the array holds the pointers needed to delete them.
        for (std::int32_t i = 0; i < arrLen(perLanguage); i++) delete perLanguage[i];
        deleteArrFunc(perLanguage);
        return;
    }
    static_cast<ResString*>(r)->replace(perLanguage);
}

void Res::free(std::int32_t id) {
    Resource* r = at(id);
    // The slot is not cleared and nextId is unchanged. A freed font, for example, is loaded again
    // by the next getFont with the same id.
    if (r) r->free();
}

void Res::freeAll() {
    for (std::int32_t i = 0; i < nextId; i++) free(i);
}

void Res::setCurrLangIndex(std::int32_t index) {
    // getStr reads the index on each call, so a change shows at the next look-up, while strings
    // fetched earlier stay in their old language.
    if (index >= 0 && index < LANG_COUNT) currLangIndex = index;
}

std::int32_t Res::getCurrLangIndex() { return currLangIndex; }
