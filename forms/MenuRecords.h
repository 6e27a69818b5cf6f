// The runtime's own record of a menu's items. A menu is rebuilt from these
// records each time it opens, so items can be hidden, greyed, checked and
// removed without touching the system menu in between. Nothing is ever
// deleted from the records: a removed item is only flagged.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lyr::forms {

// The menu a record belongs to.
enum MenuRecordKind : int { MenuBar = 0, ContextMenu = 1, TrayMenu = 2 };

inline constexpr int kMenuEnabled = 0; // MF_ENABLED
inline constexpr int kMenuGrayed = 1;  // MF_GRAYED
inline constexpr int kMenuUnchecked = 0;
inline constexpr int kMenuChecked = 8; // MF_CHECKED
inline constexpr wchar_t kSeparatorText[] = L"---";

struct MenuItem {
    std::wstring text;
    int kind = MenuBar;
    bool visible = true;
    int enableState = kMenuEnabled;
    int checkState = kMenuUnchecked;
    // The system pop-up menu the item goes into; null once that menu is gone.
    void* submenu = nullptr;
    int id = 0;
    bool removed = false;
    bool separator = false;
};

class MenuRecords {
  public:
    // A new item (or separator, text "---"). A later item with the same text
    // takes over the text: operations by text reach the newest one.
    MenuItem& add(int id, int kind, void* submenu, const std::wstring& text, bool separator);

    MenuItem* byText(const std::wstring& text);
    const MenuItem* byId(int id) const;
    const std::map<int, MenuItem>& items() const { return items_; }

    // The item of that text, if any, changed as the operation names.
    void setChecked(const std::wstring& text, bool on);
    void setEnabled(const std::wstring& text, bool on);
    void setVisible(const std::wstring& text, bool on);
    void remove(const std::wstring& text);
    // Items whose system menu was destroyed are never put anywhere again.
    void forgetSubmenu(void* submenu);

  private:
    std::map<std::wstring, int> ids_;
    std::map<int, MenuItem> items_;
};

// What a rebuild appends, in ascending id order: visible items that are not
// removed and have a menu to go into; a separator only after an item was
// appended earlier in the same rebuild (across every menu of a bar).
std::vector<const MenuItem*> itemsToShow(const MenuRecords& records);

} // namespace lyr::forms
