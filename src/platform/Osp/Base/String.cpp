/*
 * Stores text as UTF-16 code units and converts it from UTF-8 on construction and back in ToUtf8.
 * Both conversions replace malformed input with U+FFFD instead of failing. Indexes and lengths
 * count code units, so a character above U+FFFF takes two. Searches answer -1 when nothing is
 * found, and the editing methods change the string in place and return it for chaining.
 */
#include "Osp/Base/String.h"

#include <charconv>
#include <cstdio>

namespace Osp::Base {

// The lead byte tells how many continuation bytes follow, and each adds six bits: C3 A9 starts
// with 3 and becomes (3 << 6) | 0x29 = 0xE9. The output never has more units than the input has
// bytes, so the reserved room is enough.
std::u16string utf8ToUtf16(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        unsigned char b = static_cast<unsigned char>(in[i]);
        std::uint32_t cp;
        std::size_t extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or a byte from F8 up, is replaced on its own.
            out += u'\uFFFD';
            i++;
            continue;
        }
        std::size_t j = 1;
        for (; j <= extra && i + j < in.size(); j++) {
            unsigned char c = static_cast<unsigned char>(in[i + j]);
            // Leaves j at or below extra, which marks the sequence as cut short; a complete one
            // ends with j at extra + 1.
            if ((c & 0xC0) != 0x80) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // A longer form than needed is malformed: C0 80 would decode to 0, though two bytes must
        // give at least 0x80.
        bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (j <= extra || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\uFFFD';
            i += j; // skip the lead byte and the continuation bytes that belonged to it
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the 20 bits left into two halves: U+1F600 becomes 0xF600, which gives D83D
            // and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view in) {
    std::string out;
    // Only a first guess, since one unit can need three bytes.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); i++) {
        std::uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // The reverse of the split above: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            i++;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // U+00E9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

String::String(const char* utf8) : text_(utf8 ? utf8ToUtf16(utf8) : std::u16string()) {}
String::String(std::string_view utf8) : text_(utf8ToUtf16(utf8)) {}
String::String(const char16_t* utf16) : text_(utf16 ? utf16 : u"") {}
String::String(const char16_t* utf16, std::int32_t length)
    : text_(utf16 && length > 0 ? std::u16string(utf16, static_cast<std::size_t>(length)) : std::u16string()) {}

// An index outside the text gives the same u'\0' as a real zero unit, so only the length tells
// them apart.
char16_t String::CharAt(std::int32_t index) const {
    return index >= 0 && index < GetLength() ? text_[static_cast<std::size_t>(index)] : u'\0';
}

std::string String::ToUtf8() const { return utf16ToUtf8(text_); }

// Covers ASCII and the Latin-1 capitals, whose small letters lie 32 higher. 0xD7 is the
// multiplication sign, not a letter. Other characters come back unchanged.
char16_t String::ToLower(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    return c;
}

// The counterpart of ToLower, leaving out the division sign 0xF7. 0xDF and 0xFF lie outside the
// range and stay as they are.
char16_t String::ToUpper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    return c;
}

bool String::Equals(const String& other, bool caseSensitive) const {
    return caseSensitive ? text_ == other.text_ : CompareToIgnoreCase(other) == 0;
}

// Orders by code unit, so a character above U+FFFF sorts before U+E000, since its first unit is a
// surrogate.
std::int32_t String::CompareTo(const String& other) const {
    int r = text_.compare(other.text_);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::int32_t String::CompareToIgnoreCase(const String& other) const {
    std::size_t n = std::min(text_.size(), other.text_.size());
    for (std::size_t i = 0; i < n; i++) {
        char16_t a = ToLower(text_[i]), b = ToLower(other.text_[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "ab" against "ABC" gives -1.
    return text_.size() == other.text_.size() ? 0 : (text_.size() < other.text_.size() ? -1 : 1);
}

std::int32_t String::IndexOf(char16_t ch, std::int32_t from) const {
    if (from < 0) from = 0;
    auto pos = text_.find(ch, static_cast<std::size_t>(from));
    return pos == std::u16string::npos ? -1 : static_cast<std::int32_t>(pos);
}

// An empty part is found at from itself, even when from equals the length.
std::int32_t String::IndexOf(const String& part, std::int32_t from) const {
    if (from < 0) from = 0;
    if (from > GetLength()) return -1;
    auto pos = text_.find(part.text_, static_cast<std::size_t>(from));
    return pos == std::u16string::npos ? -1 : static_cast<std::int32_t>(pos);
}

// from is the last index at which a match may start; a negative one means the end. In "abca", 'a'
// is found at 0 from 2 and at 3 from -1.
std::int32_t String::LastIndexOf(char16_t ch, std::int32_t from) const {
    auto pos = text_.rfind(ch, from < 0 ? std::u16string::npos : static_cast<std::size_t>(from));
    return pos == std::u16string::npos ? -1 : static_cast<std::int32_t>(pos);
}

std::int32_t String::LastIndexOf(const String& part, std::int32_t from) const {
    auto pos = text_.rfind(part.text_, from < 0 ? std::u16string::npos : static_cast<std::size_t>(from));
    return pos == std::u16string::npos ? -1 : static_cast<std::int32_t>(pos);
}

bool String::StartsWith(const String& prefix, std::int32_t from) const {
    // compare would throw for a start past the end. A prefix longer than the rest simply doesn't
    // match.
    if (from < 0 || from > GetLength()) return false;
    return text_.compare(static_cast<std::size_t>(from), prefix.text_.size(), prefix.text_) == 0;
}

bool String::EndsWith(const String& suffix) const {
    // Tested first, because the unsigned subtraction below would wrap for a longer suffix.
    return text_.size() >= suffix.text_.size() &&
           text_.compare(text_.size() - suffix.text_.size(), suffix.text_.size(), suffix.text_) == 0;
}

// A negative length means up to the end, and substr cuts one that is too long. A negative start
// becomes 0 without shortening the length: SubString(-1, 2) of "abc" is "ab".
String String::SubString(std::int32_t start, std::int32_t length) const {
    if (start < 0) start = 0;
    if (start >= GetLength()) return String();
    std::size_t n = length < 0 ? std::u16string::npos : static_cast<std::size_t>(length);
    return String(text_.substr(static_cast<std::size_t>(start), n));
}

String String::ToLowerCase() const {
    std::u16string t = text_;
    for (auto& c : t) c = ToLower(c);
    return String(std::move(t));
}

String String::ToUpperCase() const {
    std::u16string t = text_;
    for (auto& c : t) c = ToUpper(c);
    return String(std::move(t));
}

String& String::Append(std::int32_t value) { return Append(static_cast<std::int64_t>(value)); }

String& String::Append(std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, and to_chars adds no terminating
    // zero.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    for (char* p = buf; p < res.ptr; p++) text_ += static_cast<char16_t>(*p);
    return *this;
}

String& String::Append(double value) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // at most 24 characters; 0.1 gives "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    for (char* p = buf; p < res.ptr; p++) text_ += static_cast<char16_t>(*p);
    return *this;
}

// An index outside the text is moved to the nearer end, so the insertion always takes place.
String& String::Insert(const String& s, std::int32_t index) {
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    text_.insert(static_cast<std::size_t>(index), s.text_);
    return *this;
}

// Unlike Insert, a start outside the text changes nothing. A length past the end removes the whole
// rest.
String& String::Remove(std::int32_t start, std::int32_t length) {
    if (start < 0 || start >= GetLength() || length <= 0) return *this;
    text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    return *this;
}

} // namespace Osp::Base
