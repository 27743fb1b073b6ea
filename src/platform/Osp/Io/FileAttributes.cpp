/*
 * Breaks the stored modification time down into local calendar fields with localtime_r; if that
 * fails, the result keeps LocalDateTime's 1970-01-01 00:00 defaults.
 */
#include "Osp/Io/FileAttributes.h"

#include <ctime>

namespace Osp::Io {

LocalDateTime FileAttributes::GetLastModifiedTime() const {
    LocalDateTime out;
    std::time_t t = static_cast<std::time_t>(modified_);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr) return out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    return out;
}

} // namespace Osp::Io
