// Which key combinations and mouse buttons are locked, and which scan codes
// are mapped to others: the library's decisions, free of any Windows header
// so they can be tested natively.
//
// A rule (virtual key, modifiers) swallows a key when at least the rule's
// modifiers are held: disabling Alt+Tab also takes Ctrl+Alt+Tab. A rule of
// virtual key 0 names the modifier keys themselves (0 with the Windows
// modifier: both Windows keys). The release of a swallowed key is swallowed
// too, so that no window sees an up without its down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kiosklock {

// Virtual-key codes the rules need to know by name.
namespace vk {
inline constexpr int kLButton = 0x01, kRButton = 0x02, kMButton = 0x04, kXButton1 = 0x05,
                     kXButton2 = 0x06;
inline constexpr int kShift = 0x10, kControl = 0x11, kMenu = 0x12;
inline constexpr int kLWin = 0x5B, kRWin = 0x5C;
inline constexpr int kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2, kRControl = 0xA3,
                     kLMenu = 0xA4, kRMenu = 0xA5;
} // namespace vk

// The modifier bit a key stands for, 0 for other keys.
int modifierOfKey(int virtualKey);

// Held modifiers, followed from the keys' own down and up events: the
// system's flags cannot be trusted for injected input. The hooks see nothing
// while the secure desktop is up (Ctrl+Alt+Del, the lock screen, elevation
// prompts), so a modifier released there still counts as held here until
// confirm() asks the system.
class ModifierState {
  public:
    void onKey(int virtualKey, bool down);
    int held() const;
    void clear() { down_.clear(); }
    // The modifiers a decision on this event rests on. Before a press of a
    // key that is no modifier, the held keys that `isDown(virtualKey)` (the
    // system's view) reports up are forgotten. The event's own key is not
    // asked about: the system counts it only once the hooks let it pass. A
    // key pressed unseen is never added: it stays unknown rather than
    // locking more.
    template <typename IsDown> int heldFor(int virtualKey, bool down, IsDown isDown) {
        if (down && modifierOfKey(virtualKey) == 0 && !down_.empty())
            std::erase_if(down_, [&](int key) { return !isDown(key); });
        return held();
    }

  private:
    std::set<int> down_;
};

struct KeyRule {
    int virtualKey = 0;
    int modifiers = 0;
    // The window told about swallowed presses (0: none).
    std::int32_t window = 0;
};

class KeyRules {
  public:
    // Adds (disable) or removes a rule; a rule added again takes the new window.
    void set(int virtualKey, int modifiers, std::int32_t window, bool disable);
    bool isDisabled(int virtualKey, int modifiers) const;
    // Rules in the order they were added.
    std::optional<KeyRule> at(std::size_t index) const;
    std::size_t size() const { return rules_.size(); }

    // Scan code remapping; a target of 0 swallows the key, a target equal to
    // the source removes the mapping.
    void mapScancode(int from, int to);
    std::optional<int> mappedScancode(int from) const;

    bool empty() const { return rules_.empty() && scancodes_.empty(); }
    void clear();

    // The decision for one key or button event. `heldModifiers` already
    // includes the event's own key when it is a modifier going down.
    // Returns the rule that swallows it, or nothing to let it pass.
    std::optional<KeyRule> onEvent(int virtualKey, bool down, int heldModifiers);

  private:
    const KeyRule* match(int virtualKey, int heldModifiers) const;

    std::vector<KeyRule> rules_;
    std::map<int, int> scancodes_;
    // Keys whose press was swallowed and whose release is still to come.
    std::map<int, KeyRule> swallowedDown_;
};

} // namespace kiosklock
