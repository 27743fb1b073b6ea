/*
 * Scans text for integers and appends formatted numbers and timestamps to a StringBuffer. The
 * timestamp methods build their fields with appendPadded, which pads by inserting in front of what
 * it has just appended. They accept separate format ranges, 1 to 3 and 4 to 6, and write nothing
 * outside them. The digit table is the only shared state.
 */
#include "fmk/StrUtils.h"

#include "fmk/Calendar.h"
#include "fmk/GnoArray.h"
#include "fmk/Integer.h"
#include "fmk/StringBuffer.h"

char16_t* StrUtils::HexChars = nullptr;

namespace {
const char16_t HEX_DIGITS[] = u"0123456789ABCDEF";

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A number's text from start to end - 1: an optional leading "-", then digits.
std::int32_t convert(const Osp::Base::String& text, std::int32_t start, std::int32_t end) {
    bool negative = text.CharAt(start) == u'-';
    // For "-12" starting at 1 and ending at 4 this takes 4 - 1 - 1 = 2 characters from 2, which is
    // "12".
    Osp::Base::String digits = text.SubString(negative ? start + 1 : start, end - start - (negative ? 1 : 0));
    std::int32_t v = Integer::parseInt(&digits);
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
}
} // namespace

void StrUtils::static_ctor() {
    // A repeated call keeps the existing table instead of leaking it.
    if (HexChars) return;
    HexChars = newArr<char16_t>(16);
    if (HexChars)
        for (int i = 0; i < 16; i++) HexChars[i] = HEX_DIGITS[i];
}

void StrUtils::static_dtor() {
    deleteArrFunc(HexChars);
    // Null makes appendHexInt use its constant table and lets static_ctor() build the array again.
    HexChars = nullptr;
}

// "a-12b3-4" gives -12, 3 and -4: the second "-" both ends the 3 and starts the next number.
std::int32_t StrUtils::parseInts(Osp::Base::String* text, std::int32_t* out) {
    if (!text) return 0;
    std::int32_t room = arrLen(out);
    std::int32_t stored = 0;
    std::int32_t start = -1; // start of the open number, -1 outside one
    std::int32_t n = text->GetLength();
    auto store = [&](std::int32_t end) {
        // Once out is full, further numbers are scanned but dropped, so the result never exceeds
        // room.
        if (stored < room) out[stored++] = convert(*text, start, end);
        start = -1;
    };
    for (std::int32_t i = 0; i < n; i++) {
        char16_t c = text->CharAt(i);
        if (start >= 0) {
            if (isDigit(c)) continue;
            store(i); // the ending character may start the next number
        }
        if (c == u'-' || isDigit(c)) start = i;
    }
    // Text that ends in a number has no ending character to trigger the store.
    if (start >= 0) store(n);
    return stored;
}

void StrUtils::appendHexInt(StringBuffer* sb, std::int32_t value) {
    // The fallback keeps this working before static_ctor(), after static_dtor() and when the table
    // could not be allocated.
    const char16_t* digits = HexChars ? HexChars : HEX_DIGITS;
    std::uint32_t u = static_cast<std::uint32_t>(value);
    sb->append(u'0')->append(u'x');
    // Highest four bits first, so 255 gives 0x000000FF and -1 gives 0xFFFFFFFF.
    for (int shift = 28; shift >= 0; shift -= 4) sb->append(digits[(u >> shift) & 15]);
}

void StrUtils::appendPadded(StringBuffer* sb, Osp::Base::String* str, char16_t pad, std::int32_t width) {
    // Marks where the field begins; text already in the buffer counts neither towards the width
    // nor as a place for padding.
    std::int32_t start = sb->length;
    sb->append(str);
    while (sb->length - start < width) {
        std::int32_t before = sb->length;
        sb->insert(start, pad);
        // Without this stop, a buffer that cannot grow would keep the loop running forever.
        if (sb->length == before) break; // out of memory
    }
}

void StrUtils::appendPadded(StringBuffer* sb, std::int32_t value, char16_t pad, std::int32_t width) {
    Osp::Base::String* text = Integer::toString(value);
    if (value < 0) {
        // The sign is cut from the text, so the most negative value needs no negation. With pad
        // "0" and width 4, -5 becomes "-" and then "5" padded to 3: "-005".
        Osp::Base::String digits = text->SubString(1);
        sb->append(u'-');
        appendPadded(sb, &digits, pad, width - 1);
    } else {
        appendPadded(sb, text, pad, width);
    }
    delete text;
}

void StrUtils::appendShortTimestamp(StringBuffer* sb, std::int32_t ms, std::int32_t format) {
    if (format < 1 || format > 3) return;
    std::int32_t hours = ms / 3600000;
    // Keeps the field at two digits, as a 32-bit ms can reach 596 hours. The smaller fields are
    // not capped: 100 hours and 5 minutes shows as 99 and 05.
    if (hours > 99) hours = 99;
    // In format 1, 3723004 ms gives 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4 ms:
    // 01:02:03.004.
    std::int32_t minutes = ms / 60000 % 60;
    std::int32_t seconds = ms / 1000 % 60;
    std::int32_t millis = ms % 1000;
    appendPadded(sb, hours, u'0', 2);
    if (format == 1) sb->append(u':');
    appendPadded(sb, minutes, u'0', 2);
    if (format == 1) sb->append(u':');
    appendPadded(sb, seconds, u'0', 2);
    if (format == 1) sb->append(u'.');
    if (format == 2) sb->append(u'_');
    appendPadded(sb, millis, u'0', 3);
}

void StrUtils::appendDateTimestamp(StringBuffer* sb, std::int32_t, std::int32_t format) {
    if (format < 4 || format > 6) return;
    Calendar* cal = Calendar::getInstance();
    std::int32_t year = cal->get(Calendar::YEAR);
    std::int32_t month = cal->get(Calendar::MONTH);
    std::int32_t day = cal->get(Calendar::DAY_OF_MONTH);
    std::int32_t hour = cal->get(Calendar::HOUR_OF_DAY);
    std::int32_t minute = cal->get(Calendar::MINUTE);
    std::int32_t second = cal->get(Calendar::SECOND);
    std::int32_t millis = cal->get(Calendar::MILLISECOND);
    if (format == 4) {
        appendPadded(sb, year, u'0', 4);
        sb->append(u'-');
        appendPadded(sb, month, u'0', 2);
        sb->append(u'-');
        appendPadded(sb, day, u'0', 2);
        sb->append(u' ');
        appendPadded(sb, hour, u'0', 2);
        sb->append(u':');
        appendPadded(sb, minute, u'0', 2);
        sb->append(u':');
        appendPadded(sb, second, u'0', 2);
        sb->append(u'.');
        appendPadded(sb, millis, u'0', 3);
        return;
    }
    // Formats 5 and 6 share this part and differ only in the two underscores.
    appendPadded(sb, year % 100, u'0', 2);
    appendPadded(sb, month, u'0', 2);
    appendPadded(sb, day, u'0', 2);
    if (format == 5) sb->append(u'_');
    appendPadded(sb, hour, u'0', 2);
    appendPadded(sb, minute, u'0', 2);
    appendPadded(sb, second, u'0', 2);
    if (format == 5) sb->append(u'_');
    appendPadded(sb, millis, u'0', 3);
}
