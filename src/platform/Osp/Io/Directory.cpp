/*
 * Lists, creates and removes folders by turning each virtual path into a native one through
 * FileRoots and then using POSIX calls. Construct() must succeed before ReadN(), which takes a
 * sorted snapshot of the folder, so later changes on disk do not reach the enumerator. Create()
 * and Remove() are static and ask for write access.
 */
#include "Osp/Io/Directory.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Osp/Io/FileRoots.h"

namespace Osp::Io {

namespace {

bool isDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Removes a folder and what it holds; links are unlinked, never followed.
bool removeTree(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool ok = true;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string p = dir + "/" + name;
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) {
            ok = false;
            continue;
        }
        // The removal stands before "&& ok" so that it still runs after an earlier failure: as
        // much as possible is deleted, and the result stays false.
        if (S_ISDIR(st.st_mode))
            ok = removeTree(p) && ok;
        else
            ok = ::unlink(p.c_str()) == 0 && ok;
    }
    ::closedir(d);
    return ::rmdir(dir.c_str()) == 0 && ok;
}

} // namespace

bool DirEnumerator::MoveNext() {
    // At the end the index is parked at the entry count, so further calls keep returning false and
    // no current entry is found until Reset().
    if (index_ + 1 >= static_cast<std::int32_t>(entries_.size())) {
        index_ = static_cast<std::int32_t>(entries_.size());
        return false;
    }
    index_++;
    return true;
}

const DirEntry& DirEnumerator::GetCurrentDirEntry() const {
    static const DirEntry none;
    if (index_ < 0 || index_ >= static_cast<std::int32_t>(entries_.size())) return none;
    return entries_[static_cast<std::size_t>(index_)];
}

bool Directory::Construct(const Osp::Base::String& path) {
    open_ = false;
    native_.clear();
    std::string native;
    if (!FileRoots::toNativePath(path, native) || !isDir(native)) return false;
    native_ = native;
    open_ = true;
    return true;
}

DirEnumerator* Directory::ReadN() {
    if (!open_) return nullptr;
    DIR* d = ::opendir(native_.c_str());
    if (!d) return nullptr;
    std::vector<DirEntry> entries;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // isDir() follows links, so a link to a folder is listed as a folder, whereas removeTree()
        // unlinks it.
        entries.emplace_back(Osp::Base::String(name), isDir(native_ + "/" + name));
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.GetName() < b.GetName(); });
    return new DirEnumerator(std::move(entries));
}

bool Directory::Create(const Osp::Base::String& path, bool createParents) {
    std::string native;
    if (!FileRoots::toNativePath(path, native, FileRoots::Access::Write)) return false;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (createParents) {
        std::string root = FileRoots::getHomeRoot();
        // Every folder between the root and the target, outermost first.
        for (std::string::size_type pos = root.size() + 1; pos < native.size(); pos++) {
            if (native[pos] != '/') continue;
            std::string part = native.substr(0, pos);
            if (!isDir(part) && ::mkdir(part.c_str(), 0755) != 0) return false;
        }
    }
    return ::mkdir(native.c_str(), 0755) == 0;
}

bool Directory::Remove(const Osp::Base::String& path, bool recursive) {
    std::string native;
    if (!FileRoots::toNativePath(path, native, FileRoots::Access::Write)) return false;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    struct stat st;
    // lstat looks at the name itself, so a link to a folder is refused.
    if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return recursive ? removeTree(native) : ::rmdir(native.c_str()) == 0;
}

} // namespace Osp::Io
