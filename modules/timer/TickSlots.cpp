#include "modules/timer/TickSlots.h"

namespace lyr::modules {
namespace {

constexpr std::uint32_t kWaiting = 1;
// Generations wrap within the bits left beside the slot number.
constexpr std::uint32_t kGenerationMask = (1u << (32 - TickSlots::kSlotBits)) - 1;

} // namespace

TickSlots::TickSlots() {
    for (auto& s : state_)
        s.store(0, std::memory_order_relaxed);
    free_.reserve(kCapacity);
    for (std::uint32_t slot = kCapacity; slot-- > 0;)
        free_.push_back(slot);
}

std::optional<std::uint32_t> TickSlots::acquire() {
    if (free_.empty())
        return std::nullopt;
    const std::uint32_t slot = free_.back();
    free_.pop_back();
    const std::uint32_t generation = state_[slot].load() >> 1;
    return (generation << kSlotBits) | slot;
}

void TickSlots::release(std::uint32_t token) {
    const std::uint32_t slot = slotOf(token);
    std::uint32_t expected = state_[slot].load();
    // Only the current owner releases; a stale token changes nothing.
    while ((expected >> 1) == generationOf(token)) {
        const std::uint32_t next = ((generationOf(token) + 1) & kGenerationMask) << 1;
        if (state_[slot].compare_exchange_weak(expected, next)) {
            free_.push_back(slot);
            return;
        }
    }
}

bool TickSlots::take(std::uint32_t token) {
    std::atomic<std::uint32_t>& s = state_[slotOf(token)];
    std::uint32_t expected = (generationOf(token) << 1) | kWaiting;
    return s.compare_exchange_strong(expected, generationOf(token) << 1);
}

bool TickSlots::signal(std::uint32_t token) {
    std::atomic<std::uint32_t>& s = state_[slotOf(token)];
    std::uint32_t expected = generationOf(token) << 1;
    return s.compare_exchange_strong(expected, expected | kWaiting);
}

void TickSlots::cancel(std::uint32_t token) {
    take(token);
}

TickSlots& tickSlots() {
    // Left alive at exit on purpose: a system tick may still arrive then.
    static TickSlots* slots = new TickSlots;
    return *slots;
}

} // namespace lyr::modules
