#pragma once
// Parsing numbers out of resource names and formatting numbers into diagnostic texts.

#include <cstdint>

#include "Osp/Base/String.h"

class StringBuffer;

class StrUtils {
public:
    // Stores the numbers found in text (a "-" or a digit starts one, a non-digit ends it and is
    // examined again) into out, at most arrLen(out) of them; returns how many were stored.
    static std::int32_t parseInts(Osp::Base::String* text, std::int32_t* out);
    // "0x" and eight upper-case hexadecimal digits.
    static void appendHexInt(StringBuffer* sb, std::int32_t value);
    // Appends str, padded in front with pad to at least width characters.
    static void appendPadded(StringBuffer* sb, Osp::Base::String* str, char16_t pad, std::int32_t width);
    // The decimal text of value padded so; a minus sign goes in front of the padding.
    static void appendPadded(StringBuffer* sb, std::int32_t value, char16_t pad, std::int32_t width);
    // Format 1: HH:MM:SS.mmm, 2: HHMMSS_mmm, 3: HHMMSSmmm (hours at most 99); others: nothing.
    static void appendShortTimestamp(StringBuffer* sb, std::int32_t ms, std::int32_t format);
    // Format 4: YYYY-MM-DD HH:MM:SS.mmm, 5: YYMMDD_HHMMSS_mmm, 6: YYMMDDHHMMSSmmm, from the
    // Calendar (whose fields this system does not provide); the second argument is not read.
    static void appendDateTimestamp(StringBuffer* sb, std::int32_t unused, std::int32_t format);

    static void static_ctor();
    static void static_dtor();

    // "0123456789ABCDEF" (newArr array), built by static_ctor().
    static char16_t* HexChars;
};
