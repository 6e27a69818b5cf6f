#include "bridge/PollThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace lyr {
namespace {

using namespace std::chrono_literals;

TEST(PollThread, StopEndsTheSleepAtOnce) {
    PollThread thread;
    std::atomic<int> passes{0};
    ASSERT_TRUE(thread.start([&](const std::atomic<bool>&) { ++passes; }, std::chrono::hours(1)));
    while (passes.load() == 0)
        std::this_thread::yield();
    // With an hour between passes, only a stop that wakes the sleeper can
    // succeed within the timeout.
    EXPECT_TRUE(thread.stop(10s));
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(passes.load(), 1);
    EXPECT_TRUE(thread.stop(10s)) << "stopping again does nothing";
}

// A pass stuck inside its work cannot be killed safely: stop gives up after its
// timeout, leaves the thread to end by itself, and the thread does end once
// the work returns, without touching the PollThread object again.
TEST(PollThread, StuckPassIsLeftToFinishOnItsOwn) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, release = false, left = false, sawStop = false;
    };
    auto gate = std::make_shared<Gate>();
    {
        PollThread thread;
        ASSERT_TRUE(thread.start(
            [gate](const std::atomic<bool>& stopRequested) {
                std::unique_lock lock(gate->mutex);
                gate->entered = true;
                gate->changed.notify_all();
                gate->changed.wait(lock, [&] { return gate->release; });
                gate->sawStop = stopRequested.load();
                gate->left = true;
                gate->changed.notify_all();
            },
            1ms));
        {
            std::unique_lock lock(gate->mutex);
            gate->changed.wait(lock, [&] { return gate->entered; });
        }
        EXPECT_FALSE(thread.stop(50ms));
        EXPECT_FALSE(thread.running());
    }
    std::unique_lock lock(gate->mutex);
    gate->release = true;
    gate->changed.notify_all();
    ASSERT_TRUE(gate->changed.wait_for(lock, 10s, [&] { return gate->left; }));
    EXPECT_TRUE(gate->sawStop);
}

TEST(PollThread, StartsOnlyOnce) {
    PollThread thread;
    ASSERT_TRUE(thread.start([](const std::atomic<bool>&) {}, 1ms));
    EXPECT_FALSE(thread.start([](const std::atomic<bool>&) {}, 1ms));
    EXPECT_TRUE(thread.stop(10s));
    EXPECT_TRUE(thread.start([](const std::atomic<bool>&) {}, 1ms)) << "restart after a stop";
}

} // namespace
} // namespace lyr
