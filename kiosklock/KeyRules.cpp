/*
 * Decides from plain integers which key and mouse-button events to swallow and which scan codes to
 * replace. ModifierState tracks held modifier keys as a set of virtual keys, and KeyRules turns a
 * press plus those held bits into a matching rule. Each swallowed press is remembered by its key
 * so that its release is swallowed with it. Callers serialise access; nothing here locks.
 */
#include "kiosklock/KeyRules.h"

#include "kiosklock/EntryPoints.h"

#include <algorithm>

namespace kiosklock {

// Left, right and generic codes give the same bit, so either Shift satisfies a Shift rule; Windows
// has no generic code.
int modifierOfKey(int virtualKey) {
    switch (virtualKey) {
    case vk::kMenu:
    case vk::kLMenu:
    case vk::kRMenu:
        return kModAlt;
    case vk::kControl:
    case vk::kLControl:
    case vk::kRControl:
        return kModCtrl;
    case vk::kShift:
    case vk::kLShift:
    case vk::kRShift:
        return kModShift;
    case vk::kLWin:
    case vk::kRWin:
        return kModWin;
    default:
        return 0;
    }
}

// Keys are kept in a set, so auto-repeated presses add nothing and a single release forgets the
// key.
void ModifierState::onKey(int virtualKey, bool down) {
    if (modifierOfKey(virtualKey) == 0)
        return;
    if (down)
        down_.insert(virtualKey);
    else
        down_.erase(virtualKey);
}

// Bits are ORed: LShift and RShift held together still give just kModShift.
int ModifierState::held() const {
    int bits = 0;
    for (int key : down_)
        bits |= modifierOfKey(key);
    return bits;
}

// Rules are found by the exact (key, modifiers) pair; removing a pair that has no rule does
// nothing.
void KeyRules::set(int virtualKey, int modifiers, std::int32_t window, bool disable) {
    auto it = std::find_if(rules_.begin(), rules_.end(), [&](const KeyRule& rule) {
        return rule.virtualKey == virtualKey && rule.modifiers == modifiers;
    });
    if (disable) {
        if (it != rules_.end())
            it->window = window;
        else
            rules_.push_back({virtualKey, modifiers, window});
    } else if (it != rules_.end()) {
        rules_.erase(it);
    }
}

bool KeyRules::isDisabled(int virtualKey, int modifiers) const {
    return std::any_of(rules_.begin(), rules_.end(), [&](const KeyRule& rule) {
        return rule.virtualKey == virtualKey && rule.modifiers == modifiers;
    });
}

std::optional<KeyRule> KeyRules::at(std::size_t index) const {
    if (index >= rules_.size())
        return std::nullopt;
    return rules_[index];
}

void KeyRules::mapScancode(int from, int to) {
    if (from == to)
        scancodes_.erase(from);
    else
        scancodes_[from] = to;
}

std::optional<int> KeyRules::mappedScancode(int from) const {
    const auto it = scancodes_.find(from);
    if (it == scancodes_.end())
        return std::nullopt;
    return it->second;
}

// Forgetting pending presses means the release of a key swallowed before the clear now passes.
void KeyRules::clear() {
    rules_.clear();
    scancodes_.clear();
    swallowedDown_.clear();
}

// The first matching rule in insertion order wins. Example: rule (Tab, Alt) with Alt and Ctrl held
// gives (held & Alt) == Alt, a match; with only Ctrl held it does not.
const KeyRule* KeyRules::match(int virtualKey, int heldModifiers) const {
    const int ownModifier = modifierOfKey(virtualKey);
    for (const KeyRule& rule : rules_) {
        // A key-0 rule ignores the held modifiers: it matches a modifier key whose own bit is
        // among the rule's, e.g. LWin against a rule carrying kModWin.
        if (rule.virtualKey == 0) {
            if (ownModifier != 0 && (rule.modifiers & ownModifier) != 0)
                return &rule;
        } else if (rule.virtualKey == virtualKey &&
                   (heldModifiers & rule.modifiers) == rule.modifiers) {
            return &rule;
        }
    }
    return nullptr;
}

std::optional<KeyRule> KeyRules::onEvent(int virtualKey, bool down, int heldModifiers) {
    // A release is swallowed only when its press was, even if the rule has been removed since; the
    // rule saved at the press is returned.
    if (!down) {
        const auto it = swallowedDown_.find(virtualKey);
        if (it == swallowedDown_.end())
            return std::nullopt;
        KeyRule rule = it->second;
        swallowedDown_.erase(it);
        return rule;
    }
    const KeyRule* rule = match(virtualKey, heldModifiers);
    if (rule == nullptr)
        return std::nullopt;
    // An auto-repeated press overwrites the entry, and the next release removes it.
    swallowedDown_[virtualKey] = *rule;
    return *rule;
}

} // namespace kiosklock
