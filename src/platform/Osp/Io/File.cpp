/*
 * Gives the application stream-style files under the virtual roots, on top of POSIX descriptors
 * and C streams. Every path first goes through FileRoots, which turns it into a native path for
 * reading or writing or refuses it. Construct() opens a descriptor, checks what it got and wraps
 * it in a stream; reads and writes then pass through prepare(), which checks the mode and the
 * switch of direction. The static calls need no open file, and Copy() writes its target through
 * SafeFile.
 */
#include "Osp/Io/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Osp/Io/FileRoots.h"
#include "Osp/Io/IoReason.h"
#include "Osp/Io/SafeFile.h"

namespace Osp::Io {

namespace {

// One row per open mode: its accepted spellings, the mode for fdopen(), what the stream may do,
// and the flags that really decide creation, truncation and appending.
struct ModeInfo {
    const char* names[3];
    const char* fopenMode;
    bool read, write, mayCreate;
    int flags; // of open()
};

// The last row also passes "w+b" to fdopen(), which never truncates: O_EXCL has already made
// open() fail if the name existed.
const ModeInfo kModes[] = {
    {{"rb", "r", nullptr}, "rb", true, false, false, O_RDONLY},
    {{"wb", "w", nullptr}, "wb", false, true, true, O_WRONLY | O_CREAT | O_TRUNC},
    {{"wb+", "w+b", "w+"}, "w+b", true, true, true, O_RDWR | O_CREAT | O_TRUNC},
    {{"r+b", "rb+", "r+"}, "r+b", true, true, false, O_RDWR},
    {{"ab", "a", nullptr}, "ab", false, true, true, O_WRONLY | O_CREAT | O_APPEND},
    {{"a+b", "ab+", "a+"}, "a+b", true, true, true, O_RDWR | O_CREAT | O_APPEND},
    {{"wb+x", "w+bx", "w+x"}, "w+b", true, true, true, O_RDWR | O_CREAT | O_EXCL},
};

// Spellings must match exactly, so "rw" finds no row; unused name slots are null and are skipped.
const ModeInfo* findMode(const char* mode) {
    if (!mode) return nullptr;
    for (const ModeInfo& m : kModes)
        for (const char* n : m.names)
            if (n && std::strcmp(n, mode) == 0) return &m;
    return nullptr;
}

bool nativeOf(const Osp::Base::String& path, std::string& native, FileRoots::Access access) {
    return FileRoots::toNativePath(path, native, access);
}

// Copies the regular file at from into a SafeFile for to. The source is opened without
// blocking (a pipe planted there cannot hang the copy) and must still be a regular file.
bool copyNative(const std::string& from, const std::string& to, bool replace, std::string& why) {
    int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        why = "the file copied cannot be read: " + IoReason::of(errno);
        return false;
    }
    struct stat st;
    SafeFile out;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        why = "the file copied is not a regular file";
        return false;
    }
    bool ok = out.open(to);
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        // A signal that interrupts the read is no error; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "the file copied cannot be read: " + IoReason::of(errno);
            ::close(in);
            return false;
        }
        if (n == 0) break;
        ok = out.write(buf, static_cast<std::size_t>(n));
    }
    ::close(in);
    // A failed open or write skips the commit, and the reason then comes from the SafeFile.
    ok = ok && (replace ? out.commit() : out.commitNew());
    if (!ok) why = out.reason();
    return ok;
}

} // namespace

File::File() = default;

File::~File() {
    if (file_) std::fclose(file_);
}

// An object can be used again: the earlier stream is closed first, even if the new open then
// fails.
bool File::Construct(const Osp::Base::String& path, const char* openMode) {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    canRead_ = canWrite_ = false;
    last_ = LastOp::None;
    const ModeInfo* mode = findMode(openMode);
    if (!mode) return false;
    errno_ = 0;
    std::string native;
    if (!nativeOf(path, native, mode->write ? FileRoots::Access::Write : FileRoots::Access::Read)) {
        errno_ = EACCES;
        return false;
    }
    // Without blocking (a pipe planted at the name would hold the program in open()), and a
    // file written never through a link.
    int flags = mode->flags | O_NONBLOCK | O_CLOEXEC | (mode->write ? O_NOFOLLOW : 0);
    int fd = ::open(native.c_str(), flags, 0666);
    if (fd < 0) {
        // Saved at once, because lstat() below may overwrite errno. Creating with "w+x" over an
        // existing folder gives EEXIST, which becomes EISDIR here.
        errno_ = errno;
        struct stat at;
        if ((errno_ == EEXIST || errno_ == ELOOP) && ::lstat(native.c_str(), &at) == 0 && S_ISDIR(at.st_mode))
            errno_ = EISDIR;
        return false;
    }
    struct stat st;
    // Checks the opened descriptor, not the name, which could point elsewhere by now. A folder
    // opened with "rb" gets this far, since open() accepts it read-only, and is reported as
    // EISDIR; a pipe or device gives EINVAL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno_ = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    // Not blocking mattered only for open(); later reads and writes use the descriptor in its
    // ordinary mode.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    // From here the stream owns the descriptor and fclose() closes it; only when fdopen() fails
    // must it be closed by hand.
    file_ = ::fdopen(fd, mode->fopenMode);
    if (!file_) {
        errno_ = errno;
        ::close(fd);
        return false;
    }
    canRead_ = mode->read;
    canWrite_ = mode->write;
    return true;
}

// Between reading and writing the C library needs a seek or a flush.
bool File::prepare(LastOp op) {
    if (!file_) return false;
    if ((op == LastOp::Read && !canRead_) || (op == LastOp::Write && !canWrite_)) return false;
    // Seeking by 0 keeps the position: after reading 10 bytes, a write starts at byte 10. The
    // first operation after opening or Seek() needs no such step.
    if (last_ != LastOp::None && last_ != op && std::fseek(file_, 0, SEEK_CUR) != 0) return false;
    last_ = op;
    return true;
}

// Returns the bytes read, which may be fewer than asked: with 30 bytes left, a request for 100
// gives 30, and the next gives 0 for the end. The mode is checked even for size 0.
std::int32_t File::Read(void* buffer, std::int32_t size) {
    if (size < 0 || (!buffer && size > 0) || !prepare(LastOp::Read)) return -1;
    if (size == 0) return 0;
    std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), file_);
    if (n == 0 && std::ferror(file_)) {
        std::clearerr(file_);
        return -1;
    }
    return static_cast<std::int32_t>(n);
}

// All or -1: after a failure part of the data may still have been written. Success means the
// stream took the bytes; a disk error may first show in Flush() or Sync().
std::int32_t File::Write(const void* buffer, std::int32_t size) {
    if (size < 0 || (!buffer && size > 0) || !prepare(LastOp::Write)) return -1;
    if (size == 0) return 0;
    std::size_t n = std::fwrite(buffer, 1, static_cast<std::size_t>(size), file_);
    if (n != static_cast<std::size_t>(size)) {
        std::clearerr(file_);
        return -1;
    }
    return size;
}

bool File::Seek(FileSeekPosition from, std::int32_t offset) {
    if (!file_) return false;
    int whence = from == FileSeekPosition::Begin ? SEEK_SET : from == FileSeekPosition::Current ? SEEK_CUR : SEEK_END;
    if (std::fseek(file_, offset, whence) != 0) return false;
    // The seek itself allows either direction next, so prepare() need not add another.
    last_ = LastOp::None;
    return true;
}

std::int32_t File::Tell() const {
    if (!file_) return -1;
    long pos = std::ftell(file_);
    // A position that does not fit the return type, such as 3000000000, reads as -1.
    if (pos < 0 || pos > INT32_MAX) return -1;
    return static_cast<std::int32_t>(pos);
}

bool File::Flush() { return file_ && std::fflush(file_) == 0; }

// The stream's buffer must reach the kernel first, since fsync() knows nothing of it.
bool File::Sync() { return Flush() && ::fsync(fileno(file_)) == 0; }

bool File::Remove(const Osp::Base::String& path) {
    std::string native;
    if (!nativeOf(path, native, FileRoots::Access::Write)) return false;
    struct stat st;
    // lstat() looks at the name itself, so a link to a folder counts as a link and unlink() takes
    // away only the link.
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(native.c_str()) == 0;
}

// True for a folder as well; a link whose target is gone counts as absent, because stat() follows
// it.
bool File::IsFileExist(const Osp::Base::String& path) {
    std::string native;
    if (!nativeOf(path, native, FileRoots::Access::Read)) return false;
    struct stat st;
    return ::stat(native.c_str(), &st) == 0;
}

bool File::GetAttributes(const Osp::Base::String& path, FileAttributes& attributes) {
    std::string native;
    if (!nativeOf(path, native, FileRoots::Access::Read)) return false;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) return false;
    attributes = FileAttributes(static_cast<std::int64_t>(st.st_size), S_ISDIR(st.st_mode),
                                static_cast<std::int64_t>(st.st_mtime));
    return true;
}

// Both names need write access, as the old one disappears. An existing file at the new name is
// replaced, and a move to another file system fails.
bool File::Rename(const Osp::Base::String& from, const Osp::Base::String& to) {
    std::string a, b;
    if (!nativeOf(from, a, FileRoots::Access::Write) || !nativeOf(to, b, FileRoots::Access::Write)) return false;
    return ::rename(a.c_str(), b.c_str()) == 0;
}

bool File::Copy(const Osp::Base::String& from, const Osp::Base::String& to, bool failIfExist, std::string* reason) {
    std::string why;
    auto fail = [&](const std::string& w) {
        if (reason) *reason = w;
        return false;
    };
    std::string a, b;
    if (!nativeOf(from, a, FileRoots::Access::Read)) return fail("the file copied is outside the data folder");
    if (!nativeOf(to, b, FileRoots::Access::Write)) return fail("it leads out of the data folder (a link?)");
    struct stat st;
    if (::stat(a.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("the file copied is not a regular file");
    struct stat dst;
    // A free target name skips these checks. The order matters: with failIfExist, even copying a
    // file onto itself fails.
    if (::lstat(b.c_str(), &dst) == 0) {
        if (failIfExist) return fail("it exists already");
        if (S_ISDIR(dst.st_mode)) return fail("it is a folder, not a file");
        // Same device and inode means the same file, also through a second hard link, so there is
        // nothing to copy.
        if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) return true; // a file copied onto itself
    }
    return copyNative(a, b, !failIfExist, why) || fail(why);
}

} // namespace Osp::Io
