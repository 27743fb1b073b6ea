/*
 * Keeps UTF-16 text in one array, with length characters in use out of capacity. The append and
 * insert overloads turn their argument into characters and end in insertText, which makes room
 * through ensureCapacity and shifts the tail. Failures are silent: a bad index or failed
 * allocation leaves the text as it was, so a caller who must know compares length before and
 * after. The constructors share dynamic_ctor, and the destructor frees the array through
 * dynamic_dtor.
 */
#include "fmk/StringBuffer.h"

#include <charconv>
#include <cstring>

#include "fmk/GnoArray.h"
#include "fmk/Integer.h"

namespace {
// Shortest decimal text that reads back as the same value.
template <class F> std::int32_t formatFloat(F value, char16_t* out) {
    // Ample room: the shortest form of a double takes at most 24 characters, so the conversion
    // cannot run out of space.
    char text[64];
    auto res = std::to_chars(text, text + sizeof text, value);
    std::int32_t n = static_cast<std::int32_t>(res.ptr - text);
    for (std::int32_t i = 0; i < n; i++) out[i] = static_cast<unsigned char>(text[i]);
    return n;
}

const char16_t TRUE_TEXT[] = u"true";
const char16_t FALSE_TEXT[] = u"false";
} // namespace

StringBuffer::StringBuffer() { dynamic_ctor(16); }

StringBuffer::StringBuffer(std::int32_t initialCapacity) { dynamic_ctor(initialCapacity); }

StringBuffer::StringBuffer(Osp::Base::String* str) {
    std::int32_t n = str ? str->GetLength() : 0;
    dynamic_ctor(n);
    if (n > 0 && charData) {
        std::memcpy(charData, str->GetPointer(), sizeof(char16_t) * static_cast<std::size_t>(n));
        length = n;
    }
}

StringBuffer::StringBuffer(const char* latin1) {
    std::int32_t n = latin1 ? static_cast<std::int32_t>(std::strlen(latin1)) : 0;
    dynamic_ctor(n);
    if (n > 0 && charData) {
        // Through unsigned char, so that bytes from 0x80 up become 0x80 to 0xFF and are not
        // sign-extended.
        for (std::int32_t i = 0; i < n; i++) charData[i] = static_cast<unsigned char>(latin1[i]);
        length = n;
    }
}

StringBuffer::~StringBuffer() { dynamic_dtor(); }

// Overwrites charData without freeing it, so it must run only on an object that owns no array.
void StringBuffer::dynamic_ctor(std::int32_t initialCapacity) {
    if (initialCapacity < 0) initialCapacity = 0;
    charData = newArr<char16_t>(initialCapacity);
    // After a failed allocation capacity 0 matches the null array, and the next insertion tries to
    // allocate again.
    capacity = charData ? initialCapacity : 0;
    length = 0;
}

void StringBuffer::dynamic_dtor() {
    deleteArrFunc(charData);
    charData = nullptr;
    capacity = 0;
    length = 0;
}

void StringBuffer::ensureCapacity(std::int32_t minCapacity) {
    if (minCapacity <= capacity) return;
    // Capacity 16 grows to 34, then 70; the + 2 gets an empty buffer off zero. The sum is 64-bit
    // so that doubling cannot overflow.
    std::int64_t wanted = 2 * static_cast<std::int64_t>(capacity) + 2;
    if (wanted < minCapacity) wanted = minCapacity;
    if (wanted > ARR_MAX_LEN) wanted = ARR_MAX_LEN;
    // Even the largest array would be too small, so the request is refused and the buffer kept.
    if (wanted < minCapacity) return;
    char16_t* grown = newArr<char16_t>(static_cast<std::int32_t>(wanted));
    if (!grown) return;
    if (length > 0) std::memcpy(grown, charData, sizeof(char16_t) * static_cast<std::size_t>(length));
    // The old array is freed only once its text has been copied, so a failed allocation loses
    // nothing.
    deleteArrFunc(charData);
    charData = grown;
    capacity = static_cast<std::int32_t>(wanted);
}

// An index equal to length appends. chars must not point into this buffer, since growing frees the
// old array and the shift moves the text.
StringBuffer* StringBuffer::insertText(std::int32_t index, const char16_t* chars, std::int32_t count) {
    if (!chars || count <= 0 || index < 0 || index > length) return this;
    std::int64_t needed = static_cast<std::int64_t>(length) + count;
    if (needed > ARR_MAX_LEN) return this;
    ensureCapacity(static_cast<std::int32_t>(needed));
    // ensureCapacity returns no status; a capacity still too small is the only sign of failure.
    if (capacity < needed) return this; // out of memory: the text stays as it was
    // Opens the gap before it is filled: inserting 2 characters at 1 in "abcd" first moves "bcd"
    // to 3. The ranges can overlap, hence memmove.
    std::memmove(charData + index + count, charData + index,
                 sizeof(char16_t) * static_cast<std::size_t>(length - index));
    std::memmove(charData + index, chars, sizeof(char16_t) * static_cast<std::size_t>(count));
    length += count;
    return this;
}

StringBuffer* StringBuffer::append(char16_t ch) { return insertText(length, &ch, 1); }

// The size of the source is unknown here, so the caller must keep offset + count inside it.
StringBuffer* StringBuffer::append(const char16_t* chars, std::int32_t offset, std::int32_t count) {
    if (!chars || offset < 0) return this;
    return insertText(length, chars + offset, count);
}

StringBuffer* StringBuffer::append(char16_t* chars) { return insertText(length, chars, arrLen(chars)); }

StringBuffer* StringBuffer::append(Osp::Base::String* str) {
    if (!str) return this;
    return insertText(length, str->GetPointer(), str->GetLength());
}

StringBuffer* StringBuffer::append(const char* utf8) {
    if (!utf8) return this;
    Osp::Base::String s(utf8);
    return insertText(length, s.GetPointer(), s.GetLength());
}

StringBuffer* StringBuffer::append(bool b) { return insert(length, b); }

StringBuffer* StringBuffer::append(std::int32_t value) { return insert(length, value); }

StringBuffer* StringBuffer::append(float value) { return insert(length, value); }

StringBuffer* StringBuffer::append(double value) { return insert(length, value); }

StringBuffer* StringBuffer::append(GnoObject* obj) { return insert(length, obj); }

StringBuffer* StringBuffer::insert(std::int32_t index, char16_t ch) { return insertText(index, &ch, 1); }

StringBuffer* StringBuffer::insert(std::int32_t index, char16_t* chars, std::int32_t count) {
    return insertText(index, chars, count);
}

StringBuffer* StringBuffer::insert(std::int32_t index, bool b) {
    return b ? insertText(index, TRUE_TEXT, 4) : insertText(index, FALSE_TEXT, 5);
}

StringBuffer* StringBuffer::insert(std::int32_t index, float value) {
    // Must hold as many characters as the array in formatFloat, which does not check the size of
    // out.
    char16_t text[64];
    return insertText(index, text, formatFloat(value, text));
}

StringBuffer* StringBuffer::insert(std::int32_t index, double value) {
    char16_t text[64];
    return insertText(index, text, formatFloat(value, text));
}

StringBuffer* StringBuffer::insert(std::int32_t index, std::int32_t value) {
    Osp::Base::String* s = Integer::toString(value);
    insert(index, s);
    delete s;
    return this;
}

StringBuffer* StringBuffer::insert(std::int32_t index, GnoObject* obj) {
    if (!obj) return this;
    // The string is deleted below, so a toString() override must return one that the caller may
    // own.
    Osp::Base::String* s = obj->toString();
    insert(index, s);
    delete s;
    return this;
}

StringBuffer* StringBuffer::insert(std::int32_t index, Osp::Base::String* str) {
    if (!str) return this;
    return insertText(index, str->GetPointer(), str->GetLength());
}

// Characters are not cleared: shortening and then lengthening within the capacity shows the old
// ones again.
void StringBuffer::setLength(std::int32_t n) {
    if (n < 0) return;
    ensureCapacity(n);
    if (n > capacity) return;
    length = n;
}

Osp::Base::String* StringBuffer::toString() { return new Osp::Base::String(charData, length); }

// Leaves this buffer alone and returns one the caller must delete. For "abcdef" with 1 and 3, the
// result has capacity 6 - 2 = 4 and receives "a", then "def".
StringBuffer* StringBuffer::deleteFrom(std::int32_t start, std::int32_t end) {
    if (start < 0) start = 0;
    if (start > length) start = length; // else the kept head would be read past the text
    if (end > length) end = length;
    // A reversed range removes nothing and gives a full copy.
    if (end < start) end = start;
    StringBuffer* result = new StringBuffer(length - (end - start));
    result->insertText(0, charData, start);
    result->insertText(start, charData + end, length - end);
    return result;
}
