#pragma once
// Makes a folder unwritable for the lifetime of the guard: by its permissions, or for root
// (whom permissions do not stop) by the immutable attribute where the file system has it.
// active is false when neither works here; a test then skips.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& dir) : dir(dir) {
        if (geteuid() != 0) {
            std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            active = true;
            return;
        }
        fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            active = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ReadOnlyFolder() {
        if (geteuid() != 0) {
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        } else if (fd >= 0) {
            int flags = 0;
            if (active && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    std::string dir;
    int fd = -1;
    bool active = false;
};

} // namespace testsupport
