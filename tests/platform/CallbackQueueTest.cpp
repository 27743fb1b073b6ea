// The queue that carries callbacks from other threads to the application's: an empty dispatch
// costs no allocation (the host calls it every iteration), and callbacks posted from several
// threads at once all run, once each, in each thread's posting order, on the dispatching thread.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Osp/App/CallbackQueue.h"
#include "support/NewCounter.h"

namespace {

using Osp::App::CallbackQueue;

TEST(CallbackQueue, AnEmptyDispatchAllocatesNothing) {
    CallbackQueue::clear();
    newcounter::start();
    std::int32_t ran = 0;
    for (int i = 0; i < 1000; i++) ran += CallbackQueue::dispatch();
    const bool pending = CallbackQueue::hasPending();
    EXPECT_EQ(newcounter::stop(), 0);
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(pending);
    // The counter sees a dispatch that has something to run.
    CallbackQueue::post([] {});
    newcounter::start();
    EXPECT_EQ(CallbackQueue::dispatch(), 1);
    EXPECT_GT(newcounter::stop(), 0);
}

TEST(CallbackQueue, CallbacksPostedFromManyThreadsRunOnceEachInEachThreadsOrder) {
    CallbackQueue::clear();
    constexpr int THREADS = 4, EACH = 5000;
    std::atomic<int> wakes{0};
    CallbackQueue::setWakeHook([&] { wakes.fetch_add(1); });
    // Touched only by the callbacks, which run on this thread.
    std::vector<std::vector<int>> seen(THREADS);
    const std::thread::id self = std::this_thread::get_id();
    bool otherThread = false;
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; t++)
        posters.emplace_back([&, t] {
            for (int i = 0; i < EACH; i++)
                CallbackQueue::post([&, t, i] {
                    if (std::this_thread::get_id() != self) otherThread = true;
                    seen[t].push_back(i);
                });
        });
    std::int32_t ran = 0;
    while (ran < THREADS * EACH) {
        std::int32_t n = CallbackQueue::dispatch();
        ran += n;
        if (n == 0) std::this_thread::yield();
    }
    for (std::thread& p : posters) p.join();
    EXPECT_EQ(CallbackQueue::dispatch(), 0);
    EXPECT_FALSE(otherThread);
    for (int t = 0; t < THREADS; t++) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(EACH)) << t;
        for (int i = 0; i < EACH; i++) ASSERT_EQ(seen[t][i], i) << t;
    }
    // Woken at least once, and never more often than the queue went from empty to not empty.
    EXPECT_GE(wakes.load(), 1);
    EXPECT_LE(wakes.load(), THREADS * EACH);
    CallbackQueue::setWakeHook(nullptr);
}

} // namespace
