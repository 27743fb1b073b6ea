#pragma once
// One Parlomat per data folder. Two instances on one folder would share the fixed names of the
// recording and processed files (each deleting and replacing the other's) and number their saves
// from the same highest file, so the second one is turned away before it touches anything.
//
// The lock is an exclusive flock on the file ".lock" in the folder (made when missing), taken
// without waiting and held while the object lives; the kernel releases it however the process
// ends, so a crashed instance leaves no stale lock. The holder writes its process id into the
// file, which lets a second instance name it.
//
// The lock fails closed: when ".lock" is anything but a regular file with no other name (a
// folder, a link, a pipe or a device, a hard link to a file elsewhere), cannot be made or
// locked, or is replaced while it is locked, acquire() says why and holds nothing; the caller
// then must not touch the folder, since a second instance could not be noticed. Such a file is
// never truncated or written, and opening it never blocks or follows a link.

#include <cstdint>
#include <string>

class DataFolderLock {
public:
    enum class Result {
        Locked, // this process holds the folder now
        Busy,   // another process holds it (holder() names it when it could be read)
        Failed, // the lock file cannot be made, used or locked (why says so); nothing is held
    };

    DataFolderLock() = default;
    ~DataFolderLock(); // releases the lock
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries once to lock the native folder (which must exist). A second call releases a lock
    // held before.
    Result acquire(const std::string& folder, std::string& why);
    // The process id that holds the folder after a Busy result (0 when unknown).
    std::int32_t holder() const { return holder_; }

    static constexpr const char* kFileName = ".lock";

private:
    void release();
    int fd_ = -1;
    std::int32_t holder_ = 0;
};
