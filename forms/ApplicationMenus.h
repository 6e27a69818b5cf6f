// The two pop-up menus the application shares among its forms: the tray menu,
// opened from the tray icon, and the context menu, opened by a right click in
// any movie. Each is a menu bar holding one pop-up into which every item
// goes; the items' ids come from the main form's counter.
#pragma once

#include "common/win/UniqueHandle.h"
#include "forms/MenuRecords.h"

#include <windows.h>

namespace lyr::forms {

class ApplicationMenus {
  public:
    // False when the system gave no menus.
    bool create();

    MenuRecords& tray() { return tray_; }
    MenuRecords& context() { return context_; }
    HMENU trayPopup() const { return GetSubMenu(trayBar_.get(), 0); }
    HMENU contextPopup() const { return GetSubMenu(contextBar_.get(), 0); }

    bool contextMenuOn() const { return contextMenuOn_; }
    void setContextMenuOn(bool on) { contextMenuOn_ = on; }

    // Rebuilt and tracked at a point in screen coordinates; the chosen item's
    // command goes to `owner` (the main form's window).
    void showTray(HWND owner, POINT at);
    // Only while the context-menu switch is on.
    void showContext(HWND owner, POINT at);

  private:
    win::UniqueHmenu trayBar_;
    win::UniqueHmenu contextBar_;
    MenuRecords tray_;
    MenuRecords context_;
    bool contextMenuOn_ = true;
};

// Empties a system menu and appends the records' shown items into their
// menus, with their check and enable states.
void rebuildPopup(HMENU popup, const MenuRecords& records);
void appendShownItems(const MenuRecords& records);

} // namespace lyr::forms
