#include "Osp/App/CallbackQueue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace Osp::App {

namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}
std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> q;
    return q;
}
std::function<void()>& wakeHook() {
    static std::function<void()> h;
    return h;
}

} // namespace

void CallbackQueue::post(std::function<void()> callback) {
    if (!callback) return;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        bool wasEmpty = queue().empty();
        queue().push_back(std::move(callback));
        // Later posts find the queue filled and stay silent until dispatch or clear empties it.
        if (wasEmpty) wake = wakeHook();
    }
    if (wake) wake();
}

std::int32_t CallbackQueue::dispatch() {
    // The host calls this every iteration, nearly always with nothing queued: an empty queue
    // costs a lock and no allocation. The batch is made only when there is something to run
    // (libstdc++'s deque allocates even when empty).
    std::unique_lock<std::mutex> lock(queueMutex());
    if (queue().empty()) return 0;
    std::deque<std::function<void()>> batch;
    batch.swap(queue());
    lock.unlock();
    std::int32_t n = 0;
    for (auto& cb : batch) {
        cb();
        n++;
    }
    return n;
}

bool CallbackQueue::hasPending() {
    std::lock_guard<std::mutex> lock(queueMutex());
    return !queue().empty();
}

void CallbackQueue::clear() {
    // Declared before the lock, so the callbacks are destroyed after the mutex is released.
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(queueMutex());
    dropped.swap(queue());
}

void CallbackQueue::setWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(queueMutex());
    wakeHook() = std::move(hook);
}

std::int32_t DispatchPendingCallbacks() { return CallbackQueue::dispatch(); }

} // namespace Osp::App
