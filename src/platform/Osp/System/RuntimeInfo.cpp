/*
 * Answers queries for storage values by comparing the key with the known names. A test value, once
 * set, takes the place of the file system query until it is cleared.
 */
#include "Osp/System/RuntimeInfo.h"

#include <sys/statvfs.h>

#include "Osp/Io/FileRoots.h"

namespace Osp::System {

namespace {
bool testInternalSet = false;
std::int64_t testInternal = 0;
} // namespace

void RuntimeInfo::SetTestInternalStorage(std::int64_t bytes) {
    testInternalSet = true;
    testInternal = bytes;
}

void RuntimeInfo::ClearTestValues() { testInternalSet = false; }

bool RuntimeInfo::GetValue(const Osp::Base::String& key, std::int64_t& value) {
    if (key == Osp::Base::String("AvailableExternalStorage")) {
        value = -1; // no memory card on a desktop
        return true;
    }
    if (key == Osp::Base::String("AvailableInternalStorage")) {
        if (testInternalSet) {
            value = testInternal;
            return true;
        }
        std::string home = Osp::Io::FileRoots::getHomeRoot();
        struct statvfs vfs;
        // Without a home root there is no file system to ask, so value stays unchanged.
        if (home.empty() || ::statvfs(home.c_str(), &vfs) != 0) return false;
        // Free blocks times block size: 1000 blocks of 4096 bytes give 4096000. Both are widened
        // first.
        value = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
        return true;
    }
    return false;
}

} // namespace Osp::System
