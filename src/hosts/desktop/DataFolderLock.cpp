#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "Osp/Io/IoReason.h"

namespace {

// Why the lock file at path cannot be opened, in words.
std::string whyUnopened(const std::string& path, int err) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return "it is a link, not a file";
        if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    }
    if (err == ELOOP) return "it is a link, not a file";
    if (err == EISDIR) return "it is a folder, not a file";
    if (err == EACCES || err == EPERM) return "the folder or the file is not writable";
    if (err == EROFS) return "the file system is read-only";
    return Osp::Io::IoReason::ofWrite(err);
}

// The process id written in the lock file, or 0.
std::int32_t readHolder(int fd) {
    char buf[32];
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    std::int32_t pid = 0;
    auto r = std::from_chars(buf, buf + n, pid);
    return r.ec == std::errc() && pid > 0 ? pid : 0;
}

} // namespace

DataFolderLock::~DataFolderLock() { release(); }

void DataFolderLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

DataFolderLock::Result DataFolderLock::acquire(const std::string& folder, std::string& why) {
    release();
    holder_ = 0;
    why.clear();
    const std::string path = folder + (folder.empty() || folder.back() != '/' ? "/" : "") + kFileName;
    auto failed = [&](const std::string& what) {
        why = "cannot use the lock file " + path + ": " + what;
        return Result::Failed;
    };
    // Without blocking (a pipe planted there would hold the start) and never through a link.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return failed(whyUnopened(path, errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return failed(Osp::Io::IoReason::of(err));
    }
    // Only a file of its own: another name of the same file (a hard link to a file elsewhere)
    // would have that file locked and overwritten with our process id.
    const char* refused = !S_ISREG(st.st_mode) ? "it is not a regular file (a device, a pipe or a socket)"
                          : st.st_nlink != 1   ? "it has other names (hard links) elsewhere"
                                               : nullptr;
    if (refused != nullptr) {
        ::close(fd);
        return failed(refused);
    }
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) holder_ = readHolder(fd);
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::Busy;
        return failed(Osp::Io::IoReason::of(err));
    }
    // The name must still be this file: a lock on a file renamed or replaced meanwhile would
    // not be met by the next instance.
    struct stat now;
    if (::lstat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        ::close(fd);
        return failed("it was replaced while it was being locked");
    }
    fd_ = fd;
    // Our process id for a second instance to name; the lock holds whether or not it is written.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.data(), pid.size(), 0);
    return Result::Locked;
}
