#include "fmk/Math.h"

#include "Osp/Base/Utility/Math.h"
#include "fmk/GnoArray.h"

std::int32_t* Math::cosTable = nullptr;

namespace {
// cos(d degrees) x 10000 for d = 0 .. 90. Rounded to the nearest integer, except entries 7, 31,
// 35, 39, 77 and 89, which are one off that rule; the values are kept as the effects expect them.
constexpr std::int32_t COS_VALUES[91] = {
    10000, 9998, 9994, 9986, 9976, 9962, 9945, 9926, 9903, 9877, 9848, 9816, 9781, 9744, 9703, 9659, 9613, 9563, 9511,
    9455,  9397, 9336, 9272, 9205, 9135, 9063, 8988, 8910, 8829, 8746, 8660, 8571, 8480, 8387, 8290, 8191, 8090, 7986,
    7880,  7772, 7660, 7547, 7431, 7314, 7193, 7071, 6947, 6820, 6691, 6561, 6428, 6293, 6157, 6018, 5878, 5736, 5592,
    5446,  5299, 5150, 5000, 4848, 4695, 4540, 4384, 4226, 4067, 3907, 3746, 3584, 3420, 3256, 3090, 2924, 2756, 2588,
    2419,  2249, 2079, 1908, 1736, 1564, 1392, 1219, 1045, 872,  698,  523,  349,  174,  0};

// The table entry, building the table on first use. Falls back to the constant table when the
// allocation fails, so the trigonometry never reads a null table.
const std::int32_t* table() {
    if (!Math::cosTable) Math::initCosTable();
    return Math::cosTable ? Math::cosTable : COS_VALUES;
}

std::int32_t absDiff(std::int32_t a, std::int32_t b) {
    std::int64_t d = static_cast<std::int64_t>(a) - b;
    return static_cast<std::int32_t>(d < 0 ? (-d > INT32_MAX ? INT32_MAX : -d) : (d > INT32_MAX ? INT32_MAX : d));
}
} // namespace

std::int32_t Math::abs(std::int32_t a) {
    return a < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : a;
}

std::int32_t Math::min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

std::int32_t Math::max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

double Math::sqrt(double v) { return Osp::Base::Utility::Math::Sqrt(v); }

void Math::initCosTable() {
    if (cosTable) return;
    cosTable = newArr<std::int32_t>(91);
    if (!cosTable) return;
    for (std::int32_t d = 0; d <= 90; d++) cosTable[d] = COS_VALUES[d];
}

void Math::dispose() {
    deleteArrFunc(cosTable);
    cosTable = nullptr;
}

std::int32_t Math::cos(std::int32_t degrees) {
    const std::int32_t* t = table();
    std::int32_t d = degrees % 360;
    if (d < 0) d += 360;
    if (d < 90) return t[d];
    if (d < 180) return -t[180 - d];
    if (d < 270) return -t[d - 180];
    return t[360 - d];
}

std::int32_t Math::sin(std::int32_t degrees) {
    // 90 - d in 64 bits, reduced, so that no angle overflows.
    std::int64_t a = (90 - static_cast<std::int64_t>(degrees)) % 360;
    return cos(static_cast<std::int32_t>(a));
}

std::int32_t Math::tg(std::int32_t degrees) {
    std::int32_t c = cos(degrees);
    return c != 0 ? sin(degrees) / c : 0;
}

std::int32_t Math::ctg(std::int32_t degrees) {
    std::int32_t s = sin(degrees);
    return s != 0 ? cos(degrees) / s : 0;
}

std::int32_t Math::arccos(std::int32_t value) {
    // Beyond +-10000 the ends of the table are the closest anyway; clamping keeps -value defined.
    if (value > 10000) value = 10000;
    if (value < -10000) value = -10000;
    if (value < 0) return 180 - arccos(-value);
    return search2(table(), 0, 91, value, false);
}

std::int32_t Math::arcsin(std::int32_t value) { return 90 - arccos(value); }

std::int32_t Math::search2(const std::int32_t* array, std::int32_t from, std::int32_t to, std::int32_t value,
                           bool ascending) {
    if (to <= from) return from;
    std::int32_t lo = from;
    std::int32_t hi = to - 1;
    while (hi - lo > 1) {
        std::int32_t mid = lo + (hi - lo) / 2;
        std::int32_t m = array[mid];
        if (m == value) return mid;
        if (ascending ? m < value : m > value)
            lo = mid;
        else
            hi = mid;
    }
    return absDiff(array[lo], value) <= absDiff(array[hi], value) ? lo : hi;
}

std::int32_t Math::search(const std::int32_t* array, std::int32_t from, std::int32_t to, std::int32_t value,
                          bool ascending) {
    if (to <= from) return from;
    for (std::int32_t i = from; i < to; i++) {
        std::int32_t v = array[i];
        if (v == value) return i;
        if (ascending ? v > value : v < value) {
            if (i == from) return from;
            return absDiff(array[i - 1], value) <= absDiff(v, value) ? i - 1 : i;
        }
    }
    return to - 1;
}
