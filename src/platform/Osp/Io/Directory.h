#pragma once
// Folders under the virtual roots (see FileRoots): listing, creation and removal.

#include <cstdint>
#include <vector>

#include "Osp/Base/String.h"

namespace Osp::Io {

class DirEntry {
public:
    DirEntry() = default;
    DirEntry(Osp::Base::String name, bool isDirectory) : name_(std::move(name)), isDirectory_(isDirectory) {}
    const Osp::Base::String& GetName() const { return name_; }
    bool IsDirectory() const { return isDirectory_; }

private:
    Osp::Base::String name_;
    bool isDirectory_ = false;
};

// Walks the entries of one listing: MoveNext() before the first entry; false at the end.
class DirEnumerator {
public:
    explicit DirEnumerator(std::vector<DirEntry> entries) : entries_(std::move(entries)) {}
    bool MoveNext();
    // The entry under the cursor; an empty entry before the first or after the last.
    const DirEntry& GetCurrentDirEntry() const;
    void Reset() { index_ = -1; }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(entries_.size()); }

private:
    std::vector<DirEntry> entries_;
    std::int32_t index_ = -1;
};

class Directory {
public:
    Directory() = default;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // Opens a folder for listing; false when it does not exist or the path is refused.
    bool Construct(const Osp::Base::String& path);
    // A new enumerator over the entries (without "." and ".."), sorted by name; the caller owns it.
    // Null when no folder is open or it cannot be read.
    DirEnumerator* ReadN();

    // Creates the folder; with createParents the missing folders above it as well.
    // False when it exists already, its parent is missing (without createParents) or on failure.
    static bool Create(const Osp::Base::String& path, bool createParents);
    // Removes the folder; with recursive its whole content first, else only an empty folder.
    // Symbolic links inside are removed, never followed.
    static bool Remove(const Osp::Base::String& path, bool recursive);

private:
    std::string native_;
    bool open_ = false;
};

} // namespace Osp::Io
