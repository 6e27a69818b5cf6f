// The hand-over of timer ticks from the system's timer thread to the
// user-interface thread, made so that neither side can wait for the other
// and no tick can reach a timer that is gone.
//
// A running timer owns one slot; the system is given the slot's token (slot
// number and generation), never a pointer. A tick only signals the token:
// when the token is still current and no delivery of it is waiting, the
// caller posts one delivery message and the slot is marked pending. The
// user-interface thread takes the delivery (clearing the mark) before it
// raises the event, and releases the slot when the timer is stopped for
// good, which moves the slot to its next generation: a late tick or a posted
// message of the old timer then no longer matches and is dropped. The slots
// are plain atomics in storage that is never freed, so a tick that runs after
// everything else has gone still touches valid memory.
//
// While the user-interface thread is busy, a timer's ticks do not pile up:
// at most one delivery per timer waits, and the ticks in between are dropped.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace lyr::modules {

class TickSlots {
  public:
    static constexpr std::uint32_t kSlotBits = 10;
    static constexpr std::uint32_t kCapacity = 1u << kSlotBits;

    TickSlots();
    TickSlots(const TickSlots&) = delete;
    TickSlots& operator=(const TickSlots&) = delete;

    // --- user-interface thread -------------------------------------------
    // A token for a new timer; nothing when every slot is taken.
    std::optional<std::uint32_t> acquire();
    // The timer is gone: its token stops matching.
    void release(std::uint32_t token);
    // True when the token is current and a delivery was waiting; the
    // waiting mark is cleared, so the next tick may post again.
    bool take(std::uint32_t token);

    // --- any thread -----------------------------------------------------------
    // True when the caller is to post one delivery for this token.
    bool signal(std::uint32_t token);
    // The delivery could not be posted: a later tick may try again.
    void cancel(std::uint32_t token);

  private:
    static std::uint32_t slotOf(std::uint32_t token) { return token & (kCapacity - 1); }
    static std::uint32_t generationOf(std::uint32_t token) { return token >> kSlotBits; }

    // Per slot: generation << 1 | delivery waiting.
    std::array<std::atomic<std::uint32_t>, kCapacity> state_;
    // Free slot numbers; user-interface thread only.
    std::vector<std::uint32_t> free_;
};

// The process's slots; never destroyed.
TickSlots& tickSlots();

} // namespace lyr::modules
