#include "SaveWatcher.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>

SaveWatcher::SaveWatcher(std::string folder) : folder_(std::move(folder)) {
    struct stat st;
    if (stat(folder_.c_str(), &st) == 0) mtime_ = st.st_mtim;
    known_ = list(existed_);
}

bool SaveWatcher::isSavedName(const std::string& name) {
    if (name.size() != 13 || name.compare(0, 4, "rec_") != 0 || name.compare(9, 4, ".wav") != 0) return false;
    for (std::size_t i = 4; i < 9; i++)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::set<std::string> SaveWatcher::list(bool& exists) const {
    std::set<std::string> names;
    DIR* d = opendir(folder_.c_str());
    exists = d != nullptr;
    if (!d) return names;
    while (dirent* e = readdir(d))
        if (isSavedName(e->d_name)) names.insert(e->d_name);
    closedir(d);
    return names;
}

std::vector<std::string> SaveWatcher::poll() {
    std::vector<std::string> added;
    struct stat st;
    bool exists = stat(folder_.c_str(), &st) == 0;
    if (exists == existed_ && !exists) return added;
    if (exists == existed_ && st.st_mtim.tv_sec == mtime_.tv_sec && st.st_mtim.tv_nsec == mtime_.tv_nsec) {
        // Time stamps advance in clock ticks, so a file made in the tick of the last change
        // leaves the time unchanged: a folder changed in the last two seconds is listed anyway.
        // Not more often than every kRecentListMs, so that fast iterations do not list it each.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec - mtime_.tv_sec > 2) return added;
        auto t = std::chrono::steady_clock::now();
        if (t - lastList_ < std::chrono::milliseconds(kRecentListMs)) return added;
    }
    lastList_ = std::chrono::steady_clock::now();
    if (exists) mtime_ = st.st_mtim;
    std::set<std::string> now = list(existed_);
    for (const std::string& n : now)
        if (!known_.count(n)) added.push_back(folder_ + "/" + n);
    known_ = std::move(now);
    return added;
}
