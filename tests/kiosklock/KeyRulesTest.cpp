/*
 * Checks the key rules and the modifier tracking on their own, with no hook and no system behind
 * them. A table of rules and event sequences runs through a small simulation. Rule replacement,
 * removal and the scancode map are then checked directly. The simulation gives each event to
 * ModifierState first, asks it which modifiers count as held, and only then asks KeyRules whether
 * to swallow the event. A separate set stands in for the system's key state, so cases can model
 * keys that changed where the hooks could not see them.
 */
#include "kiosklock/EntryPoints.h"
#include "kiosklock/KeyRules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kiosklock {
namespace {

// Virtual-key codes of the plain keys the cases use; the modifier and button codes come from vk.
constexpr int kTab = 0x09, kEscape = 0x1B, kF4 = 0x73, kApps = 0x5D, kDelete = 0x2E;

struct Event {
    int virtualKey;
    bool down;
    // Seen by the system only, as on the secure desktop, where the hooks see
    // nothing.
    bool unseen = false;
};

// One rule, the events sent against it, and the expected answer for each seen event; unseen events
// get no entry, so swallowed can be shorter than events.
struct Case {
    const char* name;
    int ruleKey;
    int ruleModifiers;
    std::vector<Event> events;
    // Whether each event is swallowed.
    std::vector<bool> swallowed;
};

// Runs the events through the rules, following the modifiers as the hook
// does, beside the system's view of the keys, which holds what passed. The
// answer has one entry per seen event.
std::vector<bool> run(KeyRules& rules, const std::vector<Event>& events) {
    ModifierState modifiers;
    // Keys the simulated system holds down; a swallowed event never lands here, so in the alt+tab
    // case Tab is never recorded as down.
    std::set<int> systemDown;
    auto systemSees = [&](const Event& e) {
        if (e.down)
            systemDown.insert(e.virtualKey);
        else
            systemDown.erase(e.virtualKey);
    };
    std::vector<bool> out;
    for (const Event& e : events) {
        // An unseen event changes only the system's view: the rules and the modifier state never
        // hear of it, and it adds nothing to the answer.
        if (e.unseen) {
            systemSees(e);
            continue;
        }
        // The modifier state is updated before the rules are asked, so a modifier's own press
        // already counts; that is how the Windows key rule swallows the Windows key's own press.
        modifiers.onKey(e.virtualKey, e.down);
        // heldFor gets the system's view as a callback. The cases show it drops a modifier the
        // system no longer reports down (alt released unseen, then tab passes) but never adds one
        // pressed unseen (alt pressed unseen, then tab still passes).
        const int held = modifiers.heldFor(e.virtualKey, e.down,
                                           [&](int key) { return systemDown.count(key) != 0; });
        const bool swallowed = rules.onEvent(e.virtualKey, e.down, held).has_value();
        // Only passing events reach the system, as with a real hook that eats a key.
        if (!swallowed)
            systemSees(e);
        out.push_back(swallowed);
    }
    return out;
}

TEST(KeyRules, SwallowsTheCombinationsTheyName) {
    const Case cases[] = {
        {"alt+tab",
         kTab,
         kModAlt,
         {{vk::kLMenu, true}, {kTab, true}, {kTab, false}, {vk::kLMenu, false}},
         {false, true, true, false}},
        {"plain tab passes", kTab, kModAlt, {{kTab, true}, {kTab, false}}, {false, false}},
        {"right alt counts",
         kTab,
         kModAlt,
         {{vk::kRMenu, true}, {kTab, true}, {kTab, false}, {vk::kRMenu, false}},
         {false, true, true, false}},
        {"more modifiers than named",
         kTab,
         kModAlt,
         {{vk::kLControl, true}, {vk::kMenu, true}, {kTab, true}, {kTab, false}},
         {false, false, true, true}},
        {"ctrl+esc is not alt+esc",
         kEscape,
         kModAlt,
         {{vk::kLControl, true}, {kEscape, true}, {kEscape, false}},
         {false, false, false}},
        {"ctrl+alt+del",
         kDelete,
         kModCtrl | kModAlt,
         {{vk::kLControl, true}, {vk::kLMenu, true}, {kDelete, true}, {kDelete, false}},
         {false, false, true, true}},
        {"ctrl+del alone passes",
         kDelete,
         kModCtrl | kModAlt,
         {{vk::kLControl, true}, {kDelete, true}},
         {false, false}},
        {"application key", kApps, 0, {{kApps, true}, {kApps, false}}, {true, true}},
        {"both windows keys",
         0,
         kModWin,
         {{vk::kLWin, true}, {vk::kLWin, false}, {vk::kRWin, true}, {vk::kRWin, false}},
         {true, true, true, true}},
        {"windows rule leaves alt", 0, kModWin, {{vk::kLMenu, true}}, {false}},
        {"right button",
         vk::kRButton,
         0,
         {{vk::kRButton, true}, {vk::kRButton, false}},
         {true, true}},
        // Alt released before the key: the release still belongs to the
        // swallowed press.
        {"release after the modifier",
         kF4,
         kModAlt,
         {{vk::kLMenu, true}, {kF4, true}, {vk::kLMenu, false}, {kF4, false}},
         {false, true, false, true}},
        // A release whose press was not swallowed passes.
        {"release of an earlier press",
         kF4,
         kModAlt,
         {{kF4, true}, {vk::kLMenu, true}, {kF4, false}},
         {false, false, false}},
        // Modifiers released on the secure desktop, unseen by the hooks: the
        // plain key after it passes.
        {"alt released unseen, then tab",
         kTab,
         kModAlt,
         {{vk::kLMenu, true}, {vk::kLMenu, false, true}, {kTab, true}, {kTab, false}},
         {false, false, false}},
        {"ctrl released unseen, then esc",
         kEscape,
         kModCtrl,
         {{vk::kLControl, true}, {vk::kLControl, false, true}, {kEscape, true}},
         {false, false}},
        {"alt released unseen, then f4",
         kF4,
         kModAlt,
         {{vk::kRMenu, true}, {vk::kRMenu, false, true}, {kF4, true}},
         {false, false}},
        {"one of two modifiers released unseen",
         kDelete,
         kModCtrl | kModAlt,
         {{vk::kLControl, true}, {vk::kLMenu, true}, {vk::kLMenu, false, true}, {kDelete, true}},
         {false, false, false}},
        {"alt held through the secure desktop still counts",
         kTab,
         kModAlt,
         {{vk::kLMenu, true}, {vk::kLControl, true, true}, {kTab, true}},
         {false, true}},
        // Pressed unseen: the hooks do not learn it from the system.
        {"alt pressed unseen", kTab, kModAlt, {{vk::kLMenu, true, true}, {kTab, true}}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRules rules;
        // Each case starts from fresh rules holding one disabled combination, with window 0.
        rules.set(c.ruleKey, c.ruleModifiers, 0, true);
        EXPECT_EQ(run(rules, c.events), c.swallowed);
    }
}

TEST(KeyRules, EnablingRemovesOnlyThatRuleAndReportsTheWindow) {
    KeyRules rules;
    rules.set(kEscape, kModAlt, 1234, true);
    rules.set(kEscape, kModCtrl, 0, true);
    rules.set(kEscape, kModAlt, 99, true); // again: new window, same place
    // at indexes rules in the order they were first set; index 2, one past the end, gives no
    // value.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules.at(0)->window, 99);
    EXPECT_FALSE(rules.at(2).has_value());

    ModifierState modifiers;
    // Only the generic Alt key goes down, and held() then counts as Alt for the Escape press.
    modifiers.onKey(vk::kMenu, true);
    const auto swallowed = rules.onEvent(kEscape, true, modifiers.held());
    ASSERT_TRUE(swallowed.has_value());
    // The swallowed answer carries the window of the rule that matched, here the replaced 99.
    EXPECT_EQ(swallowed->window, 99);

    // Enabling passes false; the window argument plays no part in finding the rule, since 0 still
    // removes the rule set with 99.
    rules.set(kEscape, kModAlt, 0, false);
    EXPECT_FALSE(rules.isDisabled(kEscape, kModAlt));
    EXPECT_TRUE(rules.isDisabled(kEscape, kModCtrl));
    EXPECT_FALSE(rules.onEvent(kEscape, true, kModAlt).has_value());
    rules.set(kEscape, kModCtrl, 0, false);
    EXPECT_TRUE(rules.empty());
}

TEST(KeyRules, ScancodeMappings) {
    KeyRules rules;
    rules.mapScancode(0x1E, 0x30);
    // A mapping to 0 is kept and reported as 0, which differs from having no mapping.
    rules.mapScancode(0xE05B, 0);
    EXPECT_EQ(rules.mappedScancode(0x1E), 0x30);
    EXPECT_EQ(rules.mappedScancode(0xE05B), 0);
    // Only the source scancode is looked up: the target 0x30 has no mapping of its own.
    EXPECT_FALSE(rules.mappedScancode(0x30).has_value());
    // Scancode mappings alone make the rules non-empty.
    EXPECT_FALSE(rules.empty());
    // Mapping a scancode to itself removes its mapping.
    rules.mapScancode(0x1E, 0x1E);
    EXPECT_FALSE(rules.mappedScancode(0x1E).has_value());
    rules.clear();
    EXPECT_TRUE(rules.empty());
}

} // namespace
} // namespace kiosklock
