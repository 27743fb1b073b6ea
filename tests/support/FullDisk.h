#pragma once
// A full disk for the tests of failed writes: while a FullDisk lives, no file of the process
// grows beyond a few kilobytes (the file size limit, with its signal ignored, so that writes
// past it simply fail).

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 4096) {
        active = getrlimit(RLIMIT_FSIZE, &saved) == 0;
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        active = active && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk() {
        if (active) setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool active = false; // false when the limit could not be set

private:
    struct rlimit saved {};
    void (*oldHandler)(int) = SIG_DFL;
};

} // namespace testsupport
