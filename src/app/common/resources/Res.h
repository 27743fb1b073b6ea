#pragma once
// The resource registry: every string, image and font of the user interface is addressed by a
// small integer id, handed out in registration order from 0 and valid for the life of the
// application. Strings are held in every language and answered in the current one; images and
// fonts are loaded from their files the first time they are asked for. The registry owns
// everything registered. Every member is static.

#include <cstdint>

#include "Osp/Base/String.h"

class AppImage;
class BitMapFont;
class GnoObject;
class Resource;
class Vector;

class Res {
public:
    // Ids registered by static_ctor, in this order.
    static constexpr std::int32_t Null = 0;   // no string, no image
    static constexpr std::int32_t FntDef = 1; // the default font entry; nothing reads it
    static constexpr std::int32_t Str_Ok = 2;
    static constexpr std::int32_t Str_Cancel = 3;
    static constexpr std::int32_t Str_Continue = 4;
    static constexpr std::int32_t Str_Abort = 5;
    static constexpr std::int32_t Str_Back = 6;
    static constexpr std::int32_t Str_Select = 7;
    static constexpr std::int32_t Str_Yes = 8;
    static constexpr std::int32_t Str_No = 9;
    static constexpr std::int32_t Str_Options = 10;
    static constexpr std::int32_t Str_More = 11;

    // Interface languages, index 0 .. 4: English, German, Spanish, French, Italian.
    static constexpr std::int32_t LANG_COUNT = 5;
    // Slots of a new table, and the growth step.
    static constexpr std::int32_t INITIAL_SLOTS = 100;
    static constexpr std::int32_t GROWTH = 20;

    Res();
    virtual ~Res();

    // Makes the table and registers ids 0 to 11.
    static void static_ctor();
    // Deletes every resource and the table; getStr answers null afterwards.
    static void static_dtor();

    // Registration: each returns the new id; the registry takes what is passed in.
    static std::int32_t addRes(Resource* r);
    static std::int32_t addStr(Osp::Base::String* s); // the same text in every language
    static std::int32_t addStr(const char* utf8);
    static std::int32_t addStr(const signed char* utf8);
    static std::int32_t addStr(Osp::Base::String** perLanguage); // one string per language
    // Registers each string of names as a single-language string; returns a new array of their
    // ids (owned by the caller). The strings pass to the registry, the array stays the caller's.
    static std::int32_t* addLanguageNames(Osp::Base::String** names);
    static std::int32_t addFont(Osp::Base::String* path);
    // The image file at path, premultiplied on loading when asked (and marked opaque).
    static std::int32_t addImage(Osp::Base::String* path, bool premultiply);
    static std::int32_t addImage(Osp::Base::String* path, bool premultiply, bool opaque);
    // A blank image of w x h, made on first use.
    static std::int32_t addImage(std::int32_t w, std::int32_t h);
    // An image made elsewhere.
    static std::int32_t addImage(AppImage* image);
    static std::int32_t addRes(GnoObject* obj);

    // Look-up. An id that was never handed out yields null; so does a typed look-up of a
    // resource of another kind.
    static GnoObject* getRes(std::int32_t id);
    static AppImage* getImage(std::int32_t id);
    static BitMapFont* getFont(std::int32_t id);
    static Vector* getList(std::int32_t id);
    // The text of id in the current language (the only entry of a single-language string), or
    // null when the table is gone or id is not a registered string (so getStr(Null) is null).
    // The string stays the registry's.
    static Osp::Base::String* getStr(std::int32_t id);
    // The whole per-language array of a string id, or null.
    static Osp::Base::String** getStrArray(std::int32_t id);

    // The type code of id's resource, -1 when there is none.
    static std::int32_t getType(std::int32_t id);
    static bool isString(std::int32_t id);
    static bool isImage(std::int32_t id);
    static bool isFont(std::int32_t id);
    static bool isObject(std::int32_t id);

    // The string id now shows s in every language. Not a string id: s is deleted.
    static void replaceStr(std::int32_t id, Osp::Base::String* s);
    // The string id now shows the given per-language array. Not a string id: it is deleted.
    static void replaceStr(std::int32_t id, Osp::Base::String** perLanguage);

    static void free(std::int32_t id);
    static void freeAll();

    // Languages outside 0 .. LANG_COUNT - 1 are refused (the current one stays).
    static void setCurrLangIndex(std::int32_t index);
    static std::int32_t getCurrLangIndex();

    // Slot i holds the resource of id i; slots not handed out are null. A newArr array.
    static Resource** resources;
    static std::int32_t nextId;
    static std::int32_t currLangIndex;

private:
    // The resource of id, or null when id was never handed out (or the table is gone).
    static Resource* at(std::int32_t id);
};
