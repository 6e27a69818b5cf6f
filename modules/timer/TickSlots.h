// The hand-over of timer ticks from the system's timer thread to the
// user-interface thread, made so that neither side can wait for the other
// and no tick can reach a timer that is gone.
//
// A running timer owns one slot; the system is given the slot's token (slot
// number and generation), never a pointer. A tick only signals the token:
// when the token is still current it counts the firing, and when no delivery
// of it is waiting the caller posts one delivery message and the slot is
// marked pending. The user-interface thread takes the delivery (clearing the
// mark) before it raises the event, and releases the slot as soon as the
// timer stops (stopped, restarted, or a one-shot that has fired), which moves
// the slot to its next generation: a late tick or a posted message of the old
// timer then no longer matches and is dropped. The slots are plain atomics in
// storage that is never freed, so a tick that runs after everything else has
// gone still touches valid memory.
//
// While the user-interface thread is busy, a timer's deliveries do not pile
// up: at most one per timer waits. Every firing is still counted, so the
// delivery that finally runs reports how many firings came before the latest.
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
    // Timers running at once; a stopped timer holds no slot.
    static constexpr std::uint32_t kCapacity = 1u << kSlotBits;

    TickSlots();
    TickSlots(const TickSlots&) = delete;
    TickSlots& operator=(const TickSlots&) = delete;

    // --- user-interface thread -------------------------------------------
    // A token for a timer about to run; nothing when every slot is taken.
    std::optional<std::uint32_t> acquire();
    // The timer has stopped: its token stops matching, a waiting delivery
    // is dropped, and the slot is free again.
    void release(std::uint32_t token);
    // When the token is current and a delivery was waiting: the firings
    // counted before the latest one (at most INT32_MAX). The waiting mark is cleared, so the next
    // tick may post again.
    std::optional<std::uint32_t> take(std::uint32_t token);

    // --- any thread -----------------------------------------------------------
    // Counts a firing of the token, if current; true when the caller is to
    // post one delivery for it.
    bool signal(std::uint32_t token);
    // The delivery could not be posted: a later tick may try again.
    void cancel(std::uint32_t token);

  private:
    static std::uint32_t slotOf(std::uint32_t token) { return token & (kCapacity - 1); }
    static std::uint32_t generationOf(std::uint32_t token) { return token >> kSlotBits; }

    // Per slot, in one word so that a firing is counted only under the
    // generation it belongs to: generation << 33 | waiting << 32 | firings.
    std::array<std::atomic<std::uint64_t>, kCapacity> state_;
    // Free slot numbers; user-interface thread only.
    std::vector<std::uint32_t> free_;
};

// The process's slots; never destroyed.
TickSlots& tickSlots();

} // namespace lyr::modules
