#include "modules/timer/TickSlots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace lyr::modules {
namespace {

TEST(TickSlots, OneDeliveryWaitsAtATimeAndEveryFiringCounts) {
    TickSlots slots;
    const auto token = slots.acquire();
    ASSERT_TRUE(token);
    EXPECT_FALSE(slots.take(*token)) << "nothing signalled yet";
    EXPECT_TRUE(slots.signal(*token));
    EXPECT_EQ(slots.take(*token), 0u) << "the first tick comes after no earlier firing";
    EXPECT_FALSE(slots.take(*token));
    EXPECT_TRUE(slots.signal(*token)) << "after the delivery the next tick posts again";
    EXPECT_FALSE(slots.signal(*token)) << "a tick while one waits posts nothing";
    EXPECT_FALSE(slots.signal(*token));
    EXPECT_EQ(slots.take(*token), 3u) << "but it is counted: three firings before the latest";
    EXPECT_TRUE(slots.signal(*token));
    slots.cancel(*token);
    EXPECT_FALSE(slots.take(*token)) << "a cancelled post leaves nothing waiting";
    EXPECT_TRUE(slots.signal(*token));
    EXPECT_EQ(slots.take(*token), 5u) << "the cancelled firing still counts";
}

TEST(TickSlots, AReleasedTokenNoLongerMatchesEvenWhenItsSlotIsReused) {
    TickSlots slots;
    const auto old = slots.acquire();
    ASSERT_TRUE(old);
    EXPECT_TRUE(slots.signal(*old));
    slots.release(*old);
    EXPECT_FALSE(slots.take(*old)) << "the posted delivery of a stopped timer is dropped";
    EXPECT_FALSE(slots.signal(*old)) << "a late tick of a stopped timer posts nothing";

    const auto fresh = slots.acquire();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(*fresh & (TickSlots::kCapacity - 1), *old & (TickSlots::kCapacity - 1))
        << "the freed slot is used again";
    EXPECT_NE(*fresh, *old);
    EXPECT_FALSE(slots.signal(*old));
    EXPECT_TRUE(slots.signal(*fresh)) << "the old timer's ticks did not mark the new one";
    EXPECT_EQ(slots.take(*fresh), 0u) << "nor were they counted for it";
    slots.release(*old); // a stale release changes nothing
    EXPECT_TRUE(slots.signal(*fresh));
}

// Stopped timers give their slots back, so a movie may use any number of
// timer ids in turn.
TEST(TickSlots, SlotsGoBackWhenTimersStop) {
    TickSlots slots;
    for (int i = 0; i < 3000; ++i) {
        const auto token = slots.acquire();
        ASSERT_TRUE(token) << "timer " << i;
        EXPECT_TRUE(slots.signal(*token));
        slots.release(*token);
        EXPECT_FALSE(slots.take(*token)) << "a delivery still waiting is dropped";
    }
}

TEST(TickSlots, CapacityIsBounded) {
    TickSlots slots;
    std::vector<std::uint32_t> tokens;
    for (std::uint32_t i = 0; i < TickSlots::kCapacity; ++i) {
        const auto token = slots.acquire();
        ASSERT_TRUE(token);
        tokens.push_back(*token);
    }
    EXPECT_FALSE(slots.acquire());
    slots.release(tokens[5]);
    EXPECT_TRUE(slots.acquire());
}

// Ticks from another thread while the owner takes deliveries and restarts
// the timer: every delivery taken belongs to a token current at that moment,
// and every signal that was told to post is taken or replaced.
TEST(TickSlots, TicksRacingWithDeliveriesAndRestarts) {
    TickSlots slots;
    std::atomic<std::uint32_t> current{*slots.acquire()};
    std::atomic<bool> done{false};
    std::atomic<int> posted{0};
    std::thread ticker([&] {
        while (!done.load()) {
            if (slots.signal(current.load()))
                posted.fetch_add(1);
        }
    });
    // The ticker may be scheduled late (under Wine, after the whole loop):
    // wait for its first post so the two threads really overlap.
    while (posted.load() == 0)
        std::this_thread::yield();
    int taken = 0, restarts = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t token = current.load();
        if (slots.take(token).has_value())
            ++taken;
        if (i % 1000 == 999) {
            const auto next = slots.acquire();
            ASSERT_TRUE(next);
            current.store(*next);
            slots.release(token);
            ++restarts;
        }
    }
    done = true;
    ticker.join();
    EXPECT_GT(taken, 0);
    EXPECT_LE(taken, posted.load());
    // At most one post per token can be left untaken.
    EXPECT_GE(taken + restarts + 1, posted.load());
}

} // namespace
} // namespace lyr::modules
