#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "Osp/Io/IoReason.h"

namespace {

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
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot make the lock file " + path + ": " + Osp::Io::IoReason::ofWrite(errno);
        return Result::Failed;
    }
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) holder_ = readHolder(fd);
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::Busy;
        why = "cannot lock " + path + ": " + Osp::Io::IoReason::of(err);
        return Result::Failed;
    }
    fd_ = fd;
    // Our process id for a second instance to name; the lock holds whether or not it is written.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.data(), pid.size(), 0);
    return Result::Locked;
}
