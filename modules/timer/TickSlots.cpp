#include "modules/timer/TickSlots.h"

namespace lyr::modules {
namespace {

constexpr std::uint64_t kWaiting = std::uint64_t{1} << 32;
constexpr std::uint64_t kFirings = kWaiting - 1;
// The count reported stays within a signed 32-bit number.
constexpr std::uint64_t kMostFirings = std::uint64_t{1} << 31;
constexpr unsigned kGenerationShift = 33;
// Generations wrap within the bits of a token left beside the slot number.
constexpr std::uint32_t kGenerationMask = (1u << (32 - TickSlots::kSlotBits)) - 1;

std::uint32_t generationOfState(std::uint64_t state) {
    return static_cast<std::uint32_t>(state >> kGenerationShift);
}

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
    return (generationOfState(state_[slot].load()) << kSlotBits) | slot;
}

void TickSlots::release(std::uint32_t token) {
    const std::uint32_t slot = slotOf(token);
    std::uint64_t expected = state_[slot].load();
    // Only the current owner releases; a stale token changes nothing.
    while (generationOfState(expected) == generationOf(token)) {
        const std::uint64_t next = std::uint64_t{(generationOf(token) + 1) & kGenerationMask}
                                   << kGenerationShift;
        if (state_[slot].compare_exchange_weak(expected, next)) {
            free_.push_back(slot);
            return;
        }
    }
}

std::optional<std::uint32_t> TickSlots::take(std::uint32_t token) {
    std::atomic<std::uint64_t>& s = state_[slotOf(token)];
    std::uint64_t expected = s.load();
    while (generationOfState(expected) == generationOf(token) && (expected & kWaiting)) {
        if (s.compare_exchange_weak(expected, expected & ~kWaiting)) {
            const auto firings = static_cast<std::uint32_t>(expected & kFirings);
            return firings - 1;
        }
    }
    return std::nullopt;
}

bool TickSlots::signal(std::uint32_t token) {
    std::atomic<std::uint64_t>& s = state_[slotOf(token)];
    std::uint64_t expected = s.load();
    while (generationOfState(expected) == generationOf(token)) {
        // The count stops at its top rather than wrap to a waiting mark.
        const std::uint64_t firings = expected & kFirings;
        const std::uint64_t counted = firings == kMostFirings ? expected : expected + 1;
        if (s.compare_exchange_weak(expected, counted | kWaiting))
            return (expected & kWaiting) == 0;
    }
    return false;
}

void TickSlots::cancel(std::uint32_t token) {
    // The firing stays counted; only the waiting mark goes.
    take(token);
}

TickSlots& tickSlots() {
    // Left alive at exit on purpose: a system tick may still arrive then.
    static TickSlots* slots = new TickSlots;
    return *slots;
}

} // namespace lyr::modules
