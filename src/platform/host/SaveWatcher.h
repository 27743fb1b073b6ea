#pragma once
// Notices the recordings the application saves: files named rec_ + five digits + .wav that
// appear in the data folder. Files there when the watcher starts are not new. Cheap to poll
// after every iteration: the folder is listed when its modification time has changed, and while
// that time is a moment old at most every kRecentListMs.

#include <chrono>
#include <ctime>
#include <set>
#include <string>
#include <vector>

class SaveWatcher {
public:
    // folder: the native data folder (it need not exist yet).
    explicit SaveWatcher(std::string folder);
    // Full paths of the saved files that appeared since the last call, in name order.
    std::vector<std::string> poll();

    static bool isSavedName(const std::string& name);

    static constexpr int kRecentListMs = 50;

private:
    std::set<std::string> list(bool& exists) const;

    std::string folder_;
    std::set<std::string> known_;
    timespec mtime_{};
    bool existed_ = false;
    std::chrono::steady_clock::time_point lastList_{};
};
