// The menu records: operations by text reach the newest item of that text,
// and a rebuild shows items in id order with separators only after an item.
#include "forms/MenuRecords.h"

#include <gtest/gtest.h>

namespace lyr::forms {
namespace {

// Two distinct submenu handles; the tests only pass them to the records and compare them, so any
// two different non-null values serve.
void* const kFile = reinterpret_cast<void*>(0x10);
void* const kEdit = reinterpret_cast<void*>(0x20);

// Gathers the texts of itemsToShow in the order it returns them, so a whole rebuilt menu is
// checked with one vector comparison; a separator shows up as its text, which the rebuild test
// expects as "---".
std::vector<std::wstring> shown(const MenuRecords& records) {
    std::vector<std::wstring> texts;
    for (const MenuItem* item : itemsToShow(records))
        texts.push_back(item->text);
    return texts;
}

// An item is visible, enabled and unchecked until changed; byId is null for an id never added, and
// byText matches case by case, so "open" finds nothing for "Open".
TEST(MenuRecords, NewItemsStartVisibleEnabledUnchecked) {
    MenuRecords records;
    const MenuItem& open = records.add(0, MenuBar, kFile, L"Open", false);
    EXPECT_TRUE(open.visible);
    EXPECT_FALSE(open.removed);
    EXPECT_EQ(open.enableState, kMenuEnabled);
    EXPECT_EQ(open.checkState, kMenuUnchecked);
    EXPECT_EQ(records.byId(0)->text, L"Open");
    EXPECT_EQ(records.byId(1), nullptr);
    EXPECT_EQ(records.byText(L"open"), nullptr) << "texts compare exactly";
}

// Both items carry the text "Open" in different submenus, ids 0 and 1; each operation must change
// only id 1, the one added last, and leave id 0 as it was.
TEST(MenuRecords, OperationsByTextReachTheNewestItem) {
    MenuRecords records;
    records.add(0, MenuBar, kFile, L"Open", false);
    records.add(1, MenuBar, kEdit, L"Open", false);
    struct Case {
        const char* what;
        void (*change)(MenuRecords&);
        bool (*changed)(const MenuItem&);
    } cases[] = {
        {"check", [](MenuRecords& r) { r.setChecked(L"Open", true); },
         [](const MenuItem& i) { return i.checkState == kMenuChecked; }},
        {"grey", [](MenuRecords& r) { r.setEnabled(L"Open", false); },
         [](const MenuItem& i) { return i.enableState == kMenuGrayed; }},
        {"hide", [](MenuRecords& r) { r.setVisible(L"Open", false); },
         [](const MenuItem& i) { return !i.visible; }},
        {"remove", [](MenuRecords& r) { r.remove(L"Open"); },
         [](const MenuItem& i) { return i.removed; }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, so one case's change is never seen by the next; this needs
        // MenuRecords to be copyable.
        MenuRecords r = records;
        c.change(r);
        EXPECT_FALSE(c.changed(*r.byId(0))) << c.what;
        EXPECT_TRUE(c.changed(*r.byId(1))) << c.what;
        // Repeating the change and naming a text no item has are only run, not checked: they must
        // just not fail.
        c.change(r); // unknown texts do nothing either
        r.setChecked(L"Missing", true);
    }
}

// Id 0 is a separator with nothing before it and is dropped; Hidden and Gone are filtered out;
// separator 3 follows Open although it belongs to the other submenu, so it is shown.
TEST(MenuRecords, RebuildShowsItemsInIdOrderWithSeparatorsAfterAnItem) {
    MenuRecords records;
    records.add(0, MenuBar, kFile, kSeparatorText, true); // before any item: never shown
    records.add(1, MenuBar, kFile, L"Open", false);
    records.add(2, MenuBar, kFile, L"Hidden", false);
    records.add(3, MenuBar, kEdit, kSeparatorText, true); // top of a later menu: shown
    records.add(4, MenuBar, kEdit, L"Gone", false);
    records.add(5, MenuBar, kEdit, L"Copy", false);
    records.setVisible(L"Hidden", false);
    records.remove(L"Gone");
    EXPECT_EQ(shown(records), (std::vector<std::wstring>{L"Open", L"---", L"Copy"}));

    // The items of a destroyed menu are shown nowhere.
    records.forgetSubmenu(kEdit);
    // Forgetting kEdit drops ids 3 to 5 from the rebuild and clears their submenu field, while the
    // record of id 5 still exists for byId.
    EXPECT_EQ(shown(records), (std::vector<std::wstring>{L"Open"}));
    EXPECT_EQ(records.byId(5)->submenu, nullptr);

    // With the last visible item hidden, the rebuild is empty.
    records.setVisible(L"Open", false);
    EXPECT_TRUE(shown(records).empty());
}

} // namespace
} // namespace lyr::forms
