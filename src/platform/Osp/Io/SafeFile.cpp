/*
 * Writes go to a temporary file beside the target, which takes the target's name only in the last
 * step. open() checks the target and creates the temporary, write() or stream() fills it, and
 * commit() or commitNew() leads to finish(), which syncs, closes and renames. fd_, stream_ and
 * temp_ record what is still held; abort() releases just that, so open(), the failure paths and
 * the destructor can call it in any state.
 */
#include "Osp/Io/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "Osp/Io/IoReason.h"

namespace Osp::Io {

namespace {

// The longest file name of the file systems in use (NAME_MAX of Linux).
constexpr std::size_t NAME_LIMIT = 255;
// Temporary names tried before open() gives up (each taken one is someone else's file).
constexpr int NAME_TRIES = 64;

// Shared by the whole process: fetch_add hands each attempt in open() its own number, so objects
// on different threads don't compete for one name.
std::atomic<std::uint32_t> nextCounter{0};

std::string folderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Syncs a folder, so that a rename in it is durable. Some file systems cannot sync a folder;
// the rename has happened all the same, so a failure here is not the writer's failure.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does but may
// not be signalled by this user.
bool processRuns(std::int32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

} // namespace

SafeFile::~SafeFile() { abort(); }

bool SafeFile::fail(int e, const std::string& why) {
    errno_ = e;
    reason_ = why.empty() ? IoReason::ofWrite(e) : why;
    return false;
}

void SafeFile::noteFailure(int e) { fail(e); }

// Absent or a regular file; remembers the mode of one that exists.
bool SafeFile::checkTarget() {
    struct stat st;
    // Cleared first because an object can be reused: a new file must not inherit the mode of an
    // earlier target.
    keep_ = false;
    if (::lstat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT) return true; // a new file (a missing folder shows when creating)
        return fail(errno);
    }
    if (S_ISLNK(st.st_mode)) return fail(0, "it is a link, not a file");
    if (S_ISDIR(st.st_mode)) return fail(0, "it is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return fail(0, "it is not a regular file (a device, a pipe or a socket)");
    keepMode_ = st.st_mode & 07777;
    keep_ = true;
    return true;
}

std::string SafeFile::tempNameFor(const std::string& nativePath, std::uint32_t counter) {
    std::string::size_type slash = nativePath.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : nativePath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    std::string suffix = ".part" + std::to_string(::getpid()) + "." + std::to_string(counter);
    // Cutting at the front keeps the end of the name, which isTempName compares. With a base of
    // 250 characters and the suffix ".part1234.7" (11), the sum is 261, so 6 characters go and the
    // result is exactly 255.
    if (base.size() + suffix.size() > NAME_LIMIT) base.erase(0, base.size() + suffix.size() - NAME_LIMIT);
    return dir + base + suffix;
}

std::uint32_t SafeFile::peekCounter() { return nextCounter.load(); }

bool SafeFile::isTempName(const std::string& name, const std::string& targetSuffix, std::int32_t& pid) {
    std::string::size_type at = name.rfind(".part");
    if (at == std::string::npos || at == 0) return false;
    std::string base = name.substr(0, at);
    if (base.size() < targetSuffix.size() ||
        base.compare(base.size() - targetSuffix.size(), std::string::npos, targetSuffix) != 0)
        return false;
    std::string rest = name.substr(at + 5);
    std::string::size_type dot = rest.find('.');
    std::string pidText = rest.substr(0, dot);
    std::string counter = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
    auto digits = [](const std::string& s) {
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return s.size() <= 9;
    };
    // For "a.sav.part123.4" the base is "a.sav", pidText "123" and counter "4". Empty text passes
    // digits(), which admits a bare "a.sav.part" with pid 0; once there is a dot, both sides need
    // digits. The limit of 9 digits keeps pid within 32 bits.
    if (!digits(pidText) || !digits(counter)) return false;
    if (dot != std::string::npos && (pidText.empty() || counter.empty())) return false;
    pid = 0;
    for (char c : pidText) pid = pid * 10 + (c - '0');
    return true;
}

std::int32_t SafeFile::removeLeftovers(const std::string& nativeFolder, const std::string& targetSuffix) {
    int dfd = ::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return 0;
    // On success the stream takes over dfd, so closedir closes it; until then the calls below use
    // dfd to stay in this very folder.
    DIR* dir = ::fdopendir(dfd);
    if (!dir) {
        ::close(dfd);
        return 0;
    }
    std::int32_t removed = 0;
    while (struct dirent* e = ::readdir(dir)) {
        std::int32_t pid = 0;
        if (!isTempName(e->d_name, targetSuffix, pid)) continue;
        // kill with pid 0 addresses the caller's own process group and would succeed, so without
        // the first test a name that carries no pid would be kept forever.
        if (pid > 0 && processRuns(pid)) continue; // still being written
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        if (::unlinkat(dfd, e->d_name, 0) == 0) removed++;
    }
    ::closedir(dir);
    return removed;
}

bool SafeFile::open(const std::string& nativePath, mode_t newFileMode) {
    abort();
    reason_.clear();
    errno_ = 0;
    if (nativePath.empty() || nativePath.back() == '/') return fail(EINVAL, "no file name");
    target_ = nativePath;
    if (!checkTarget()) return false;
    for (int i = 0; i < NAME_TRIES; i++) {
        std::string name = tempNameFor(nativePath, nextCounter.fetch_add(1));
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
        if (fd < 0) {
            if (errno == EEXIST) continue; // someone else's file or link: left alone
            return fail(errno);
        }
        // The umask has already narrowed the mode used at creation; fchmod is not subject to it,
        // so a target with 0664 keeps that under umask 022 instead of ending as 0644.
        if (keep_) ::fchmod(fd, keepMode_);
        fd_ = fd;
        temp_ = name;
        return true;
    }
    return fail(EEXIST, "no temporary name was free beside it");
}

std::FILE* SafeFile::stream() {
    if (fd_ < 0) return nullptr;
    if (!stream_) stream_ = ::fdopen(fd_, "wb");
    return stream_;
}

bool SafeFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) return fail(EBADF, "the file is not open");
    if (size > 0 && !data) return fail(EINVAL, "no data");
    if (stream_) {
        // Cleared so that a stale errno is not reported when fwrite fails without setting one.
        // Success here may only mean buffered: a full disk can first show in finish().
        errno = 0;
        if (std::fwrite(data, 1, size, stream_) != size) return fail(errno != 0 ? errno : EIO);
        return true;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        // Treated as a full disk, since retrying a write that makes no progress could loop
        // forever.
        if (n == 0) return fail(ENOSPC);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SafeFile::abort() {
    // fclose also closes the descriptor beneath the stream, so just one of the two closes may run.
    if (stream_) {
        std::fclose(stream_);
    } else if (fd_ >= 0) {
        ::close(fd_);
    }
    stream_ = nullptr;
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool SafeFile::commit() { return finish(true); }

bool SafeFile::commitNew() { return finish(false); }

// Renames without replacing: renameat2 where the file system has it, else a hard link (which
// never replaces either) and the removal of the temporary name.
bool SafeFile::renameNew() {
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These codes are taken as no support for RENAME_NOREPLACE. Others, such as EEXIST, stay in
    // errno for finish() to report.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
    if (::link(temp_.c_str(), target_.c_str()) != 0) return false;
    ::unlink(temp_.c_str());
    return true;
}

bool SafeFile::finish(bool replace) {
    if (fd_ < 0) return fail(EBADF, "the file is not open");
    int e = 0;
    // The flush must precede fsync, which only covers data that has left the stream's buffer.
    // Later steps keep the first error in e, but the close runs regardless.
    if (stream_ && std::fflush(stream_) != 0) e = errno != 0 ? errno : EIO;
    if (e == 0 && stream_ && std::ferror(stream_)) e = EIO;
    if (e == 0 && ::fsync(fd_) != 0) e = errno;
    int closed = stream_ ? std::fclose(stream_) : ::close(fd_);
    if (e == 0 && closed != 0) e = errno;
    // Reset before any abort() below, which then only unlinks the temporary and cannot close the
    // descriptor twice.
    stream_ = nullptr;
    fd_ = -1;
    if (e != 0) {
        abort();
        return fail(e);
    }
    // The target may have been replaced by something else while the file was written.
    if (replace && !checkTarget()) {
        int keepErrno = errno_;
        std::string why = reason_;
        abort();
        return fail(keepErrno, why);
    }
    if (replace ? ::rename(temp_.c_str(), target_.c_str()) != 0 : !renameNew()) {
        // Saved first, because the unlink in abort() may change errno.
        e = errno;
        abort();
        return e == EEXIST ? fail(e, "it exists already") : fail(e);
    }
    // The name now belongs to nobody here; forgetting it keeps a later abort() or the destructor
    // from unlinking it.
    temp_.clear();
    syncFolder(folderOf(target_));
    reason_.clear();
    errno_ = 0;
    return true;
}

bool SafeFile::writeWhole(const std::string& nativePath, const void* data, std::size_t size, std::string* reason,
                          mode_t newFileMode) {
    SafeFile f;
    bool ok = f.open(nativePath, newFileMode) && f.write(data, size) && f.commit();
    if (!ok && reason) *reason = f.reason();
    return ok;
}

} // namespace Osp::Io
