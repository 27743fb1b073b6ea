#pragma once
// What the file system says about one file: its size, whether it is a folder, and when it was
// last modified (seconds since 1970 in UTC, and the same moment as the local calendar and clock).
// Filled by File::GetAttributes; a default object is an empty file modified at 0.

#include <cstdint>

namespace Osp::Io {

// A moment on the local calendar and clock (the time zone of the process, TZ included).
struct LocalDateTime {
    std::int32_t year = 1970;
    std::int32_t month = 1; // 1..12
    std::int32_t day = 1;   // 1..31
    std::int32_t hour = 0;
    std::int32_t minute = 0;
};

class FileAttributes {
public:
    FileAttributes() = default;
    FileAttributes(std::int64_t size, bool directory, std::int64_t modified)
        : size_(size), directory_(directory), modified_(modified) {}

    std::int64_t GetFileSize() const { return size_; }
    bool IsDirectory() const { return directory_; }
    // Seconds since 1970-01-01 00:00 UTC.
    std::int64_t GetLastModifiedSeconds() const { return modified_; }
    // The same moment in local time.
    LocalDateTime GetLastModifiedTime() const;

private:
    std::int64_t size_ = 0;
    bool directory_ = false;
    std::int64_t modified_ = 0;
};

} // namespace Osp::Io
