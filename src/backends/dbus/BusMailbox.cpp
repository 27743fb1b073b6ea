/*
 * Passes a command from one thread to another and blocks the sender until the answer is back.
 * post() queues a shared slot and sleeps on answered_; serve() takes the slots in order, runs each
 * with the mutex free and writes the answer into the slot. One mutex guards the queue and the
 * slots' flags.
 */
#include "BusMailbox.h"

#include <algorithm>

namespace Osp::Dbus {

BusReply BusMailbox::post(const BusCommand& command, int timeoutMs) {
    auto slot = std::make_shared<Slot>();
    slot->command = command;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(slot);
    }
    posted_.notify_all();
    if (wake_) wake_();
    std::unique_lock<std::mutex> lock(mutex_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!slot->answered) {
        // Only a command not yet taken is withdrawn; once taken is set, the caller stays for the
        // answer even past the deadline.
        if (answered_.wait_until(lock, until) == std::cv_status::timeout && !slot->answered && !slot->taken) {
            queue_.erase(std::remove(queue_.begin(), queue_.end(), slot), queue_.end());
            return BusReply{false, "Parlomat is busy and did not take the command"};
        }
    }
    return slot->reply;
}

int BusMailbox::serve(const std::function<BusReply(const BusCommand&)>& run) {
    int n = 0;
    for (;;) {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) return n;
            slot = queue_.front();
            queue_.pop_front();
            slot->taken = true;
        }
        // Run without the lock, so other threads can post meanwhile.
        BusReply reply = run(slot->command);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slot->reply = std::move(reply);
            slot->answered = true;
        }
        answered_.notify_all();
        n++;
    }
}

void BusMailbox::wait(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    posted_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !queue_.empty(); });
}

bool BusMailbox::pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty();
}

} // namespace Osp::Dbus
