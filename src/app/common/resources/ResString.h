#pragma once
// A text resource: one string for every language, or a single string shown in all of them.

#include "Osp/Base/String.h"
#include "Resource.h"

class ResString : public Resource {
public:
    // Takes the string (a single-entry array is made for it).
    explicit ResString(Osp::Base::String* s);
    // Takes the array (one string per language, in language order) and its strings.
    explicit ResString(Osp::Base::String** perLanguage);
    ~ResString() override; // deletes the strings and the array

    // The string array, as the registry's untyped result; getStrings() is the typed form.
    GnoObject* get() override;
    void free() override; // nothing
    std::int32_t getType() override;

    // Deletes the held strings and array and keeps s as the only entry.
    virtual void replace(Osp::Base::String* s);
    // Deletes the held strings and array and keeps the given array.
    virtual void replace(Osp::Base::String** perLanguage);

    Osp::Base::String** getStrings() const { return strings; }

    static void static_ctor() {}
    static void static_dtor() {}

    Osp::Base::String** strings; // newArr array, owned with its strings

private:
    void release();
};
