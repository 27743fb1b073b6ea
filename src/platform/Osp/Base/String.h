#pragma once
// The platform string: UTF-16 code units (char16_t), built from UTF-8 or UTF-16 text.
// A small value type of our own in place of the phone platform's string class.

#include <cstdint>
#include <string>
#include <string_view>

namespace Osp::Base {

class String {
public:
    String() = default;
    String(const char* utf8); // null gives the empty string
    String(std::string_view utf8);
    String(const char16_t* utf16); // NUL-terminated; null gives the empty string
    String(const char16_t* utf16, std::int32_t length);
    String(std::u16string text) : text_(std::move(text)) {}
    explicit String(char16_t ch) : text_(1, ch) {}

    std::int32_t GetLength() const { return static_cast<std::int32_t>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    // The code unit at index; 0 outside the string.
    char16_t CharAt(std::int32_t index) const;
    char16_t operator[](std::int32_t index) const { return CharAt(index); }
    // NUL-terminated UTF-16 text, valid until the string changes.
    const char16_t* GetPointer() const { return text_.c_str(); }
    const std::u16string& Utf16() const { return text_; }
    std::string ToUtf8() const;

    bool Equals(const String& other, bool caseSensitive = true) const;
    // <0, 0, >0 by code units; the case-insensitive form folds ASCII and Latin-1 letters.
    std::int32_t CompareTo(const String& other) const;
    std::int32_t CompareToIgnoreCase(const String& other) const;

    // Index of the first occurrence at or after from, or -1.
    std::int32_t IndexOf(char16_t ch, std::int32_t from = 0) const;
    std::int32_t IndexOf(const String& part, std::int32_t from = 0) const;
    // Index of the last occurrence at or before from (from < 0: from the end), or -1.
    std::int32_t LastIndexOf(char16_t ch, std::int32_t from = -1) const;
    std::int32_t LastIndexOf(const String& part, std::int32_t from = -1) const;
    bool StartsWith(const String& prefix, std::int32_t from = 0) const;
    bool EndsWith(const String& suffix) const;
    bool Contains(const String& part) const { return IndexOf(part) >= 0; }

    // Characters start .. start + length - 1, clipped to the string; length < 0: to the end.
    String SubString(std::int32_t start, std::int32_t length = -1) const;
    String ToLowerCase() const;
    String ToUpperCase() const;

    String& Append(const String& s) {
        text_ += s.text_;
        return *this;
    }
    String& Append(char16_t ch) {
        text_ += ch;
        return *this;
    }
    String& Append(const char* utf8) { return Append(String(utf8)); }
    String& Append(std::int32_t value); // decimal text
    String& Append(std::int64_t value);
    String& Append(double value); // shortest text that reads back the same
    String& Insert(const String& s, std::int32_t index);
    String& Remove(std::int32_t start, std::int32_t length);
    void Clear() { text_.clear(); }

    static String FromInt(std::int32_t value) { return String().Append(value); }

    String& operator+=(const String& s) { return Append(s); }
    String& operator+=(char16_t ch) { return Append(ch); }
    friend String operator+(String a, const String& b) { return a.Append(b); }
    friend bool operator==(const String& a, const String& b) { return a.text_ == b.text_; }
    friend bool operator<(const String& a, const String& b) { return a.text_ < b.text_; }

    // Case folding of single code units, as the case-insensitive operations use it.
    static char16_t ToLower(char16_t ch);
    static char16_t ToUpper(char16_t ch);

private:
    std::u16string text_;
};

// UTF-8 to UTF-16: malformed bytes become U+FFFD, 4-byte forms become surrogate pairs.
std::u16string utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8: unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

} // namespace Osp::Base
