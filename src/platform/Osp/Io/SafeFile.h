#pragma once
// A file written whole or not at all: every writer of the program that replaces a file goes
// through this one class, so that a crash, a kill, a full disk or a planted link never leaves a
// cut or foreign file at the target and never writes through a link.
//
//   SafeFile f;
//   if (!f.open(path) || !f.write(data, n) || !f.commit()) report(f.reason());
//
// open() checks the target and creates a temporary file beside it, named
// TARGET.part<PID>.<N> (tempNameFor), unique per process and per call. The temporary is created
// exclusively (O_CREAT | O_EXCL | O_NOFOLLOW): a file or a link already lying at that name is
// never opened, followed or removed; the next N is tried instead. The target must be absent or
// a regular file; anything else (a link, a folder, a device node, a pipe, a socket) is refused
// and left alone. A target that exists gives its permission bits to the new file; a new file
// gets the mode passed to open() less the umask.
//
// commit() flushes and syncs the temporary, closes it, checks the target again and renames the
// temporary over it, then syncs the folder. On every failure, in open(), write(), commit() or
// by destroying an object that was not committed, the temporary is removed and the target is
// exactly as it was; reason() then says why in a few words ("the disk is full", "the folder is
// not writable", "it is a link, not a file", ...), for messages such as "Cannot write PATH: ...".
//
// Paths are native paths (no virtual roots). Not thread-safe per object; separate objects may
// be used from any thread.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Osp::Io {

class SafeFile {
public:
    SafeFile() = default;
    // An uncommitted temporary is removed.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Checks the target and creates the temporary (see above). False with reason() when the
    // target is not a regular file, the folder is missing or not writable, or no temporary name
    // was free. A file already open in this object is abandoned first.
    bool open(const std::string& nativePath, mode_t newFileMode = 0666);
    bool isOpen() const { return fd_ >= 0; }
    // The temporary's descriptor (-1 when not open); stays owned by this object. Writes through
    // it should go through write() so that a failure is named.
    int fd() const { return fd_; }
    // A C stream over the temporary, made on first call, owned by this object (closed by
    // commit() or abort()); null when not open. Do not mix it with write() or fd() writes.
    std::FILE* stream();
    // Writes all bytes at the current position (retrying short writes). False with reason();
    // the object stays open, so that the caller can abort() or simply destroy it.
    bool write(const void* data, std::size_t size);
    // Makes the temporary the target (see above). False with reason(); the temporary is gone and
    // the target untouched. False without doing anything when not open.
    bool commit();
    // commit() that never replaces: when a file (or anything) appeared at the target meanwhile,
    // false with errorNumber() EEXIST and reason "it exists already"; the temporary is gone.
    // The final step creates the name exclusively (a rename without replacing, or a hard link).
    bool commitNew();
    // Removes the temporary and closes it; nothing when not open.
    void abort();

    // The temporary's path while open; empty otherwise.
    const std::string& tempPath() const { return temp_; }
    // Why the last open(), write() or commit() failed; empty after a success.
    const std::string& reason() const { return reason_; }
    // The errno of that failure (0 when it was none of the system's).
    int errorNumber() const { return errno_; }
    // Called by a caller that writes through fd() itself, with the errno of its failed write,
    // so that reason() names it.
    void noteFailure(int errorNumber);

    // Writes size bytes as the whole file at nativePath in one call. False with the reason in
    // *reason when given.
    static bool writeWhole(const std::string& nativePath, const void* data, std::size_t size,
                           std::string* reason = nullptr, mode_t newFileMode = 0666);
    // The temporary's name for a target and a counter: the folder of the target, then its file
    // name (cut at the front when the whole would exceed a file name's limit), ".part", this
    // process's id, ".", counter.
    static std::string tempNameFor(const std::string& nativePath, std::uint32_t counter);
    // The counter that the next open() in this process tries first (for tests that plant files
    // at the next temporary names).
    static std::uint32_t peekCounter();
    // True when fileName is a temporary of this class (or of the program's earlier versions,
    // "NAME.part" and "NAME.part<PID>") for a target whose name ends with targetSuffix; pid is
    // set to the process id in the name, 0 when there is none.
    static bool isTempName(const std::string& fileName, const std::string& targetSuffix, std::int32_t& pid);
    // Removes, in nativeFolder, the temporaries for targets whose names end with targetSuffix
    // that no running process owns: left behind by a program that was killed while writing.
    // Only regular files and links are removed, never a folder; a link is removed, not followed.
    // The number removed.
    static std::int32_t removeLeftovers(const std::string& nativeFolder, const std::string& targetSuffix);

private:
    bool fail(int errorNumber, const std::string& why = std::string());
    bool checkTarget();
    bool finish(bool replace);
    bool renameNew();

    std::string target_;
    std::string temp_;
    std::string reason_;
    std::FILE* stream_ = nullptr;
    int fd_ = -1;
    int errno_ = 0;
    mode_t keepMode_ = 0;
    bool keep_ = false;
};

} // namespace Osp::Io
