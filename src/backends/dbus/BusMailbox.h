#pragma once
// Hands the bus thread's commands to the host's own thread and its answers back: the bus
// thread's handler calls post(), which waits until the host's thread has run the command
// through serve() (or until timeoutMs has passed: then the command is withdrawn, unless it is
// being run already, and the answer says that Parlomat is busy). wait() lets the host's thread
// sleep until a command comes or the time is up. Thread-safe; one mailbox per service.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "BusCommand.h"

namespace Osp::Dbus {

class BusMailbox {
public:
    // Bus thread.
    BusReply post(const BusCommand& command, int timeoutMs = 3000);
    // Host thread: runs every command waiting (each answer goes back to its caller); the number run.
    int serve(const std::function<BusReply(const BusCommand&)>& run);
    // Host thread: sleeps until a command waits or ms milliseconds have passed.
    void wait(int ms);
    // Whether a command waits (any thread).
    bool pending();
    // Called (on the posting thread) after each command is queued, to wake the host's loop.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    struct Slot {
        BusCommand command;
        BusReply reply;
        bool taken = false;
        bool answered = false;
    };
    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable answered_;
    std::deque<std::shared_ptr<Slot>> queue_;
    std::function<void()> wake_;
};

} // namespace Osp::Dbus
