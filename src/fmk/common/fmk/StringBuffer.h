#pragma once
// A growable UTF-16 character buffer. Every append returns the buffer itself so calls chain.

#include <cstdint>

#include "fmk/GnoObject.h"

class StringBuffer : public GnoObject {
public:
    StringBuffer(); // capacity 16
    explicit StringBuffer(std::int32_t initialCapacity);
    // A copy of the string's characters; null gives an empty buffer.
    explicit StringBuffer(Osp::Base::String* str);
    // Each byte of the NUL-terminated text as the character of the same code; null: empty.
    explicit StringBuffer(const char* latin1);
    ~StringBuffer() override;

    // Grows to the larger of minCapacity and 2 x capacity + 2 when minCapacity exceeds it.
    void ensureCapacity(std::int32_t minCapacity);

    StringBuffer* append(char16_t ch);
    // count characters from chars[offset].
    StringBuffer* append(const char16_t* chars, std::int32_t offset, std::int32_t count);
    // The whole array (a newArr array: its length comes from the header word).
    StringBuffer* append(char16_t* chars);
    StringBuffer* append(Osp::Base::String* str); // nothing for null
    StringBuffer* append(const char* utf8);       // nothing for null
    StringBuffer* append(bool b);                 // "true" / "false"
    StringBuffer* append(std::int32_t value);     // decimal text
    StringBuffer* append(float value);
    StringBuffer* append(double value);
    StringBuffer* append(GnoObject* obj); // obj->toString(); nothing for null
    // A plain char would silently become its decimal code: use u'x' or a "text".
    StringBuffer* append(char) = delete;

    StringBuffer* insert(std::int32_t index, char16_t ch);
    StringBuffer* insert(std::int32_t index, char16_t* chars, std::int32_t count);
    StringBuffer* insert(std::int32_t index, bool b);
    StringBuffer* insert(std::int32_t index, float value);
    StringBuffer* insert(std::int32_t index, double value);
    StringBuffer* insert(std::int32_t index, std::int32_t value);
    StringBuffer* insert(std::int32_t index, GnoObject* obj);
    StringBuffer* insert(std::int32_t index, Osp::Base::String* str);
    StringBuffer* insert(std::int32_t index, char) = delete;

    // The character at index (no check).
    char16_t charAt(std::int32_t index) const { return charData[index]; }
    // Ensures capacity n and sets the length to n.
    void setLength(std::int32_t n);
    // A new string of the first length characters; the caller deletes it.
    Osp::Base::String* toString() override;
    // A new buffer holding this text without the characters start .. end - 1.
    StringBuffer* deleteFrom(std::int32_t start, std::int32_t end);

    static void static_ctor() {}
    static void static_dtor() {}

    char16_t* charData; // newArr array of capacity characters
    std::int32_t capacity;
    std::int32_t length;

protected:
    void dynamic_ctor(std::int32_t initialCapacity);
    void dynamic_dtor();
    StringBuffer* insertText(std::int32_t index, const char16_t* chars, std::int32_t count);
};
