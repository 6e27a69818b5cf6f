/*
 * Builds the tray and context menus, each a bar owning one pop-up, and shows one on request by
 * rebuilding its pop-up from the records and then tracking it for the owner window. The records
 * are the only source of items: every showing empties the system menu and refills it, so changes
 * to the records appear the next time the menu opens.
 */
#include "forms/ApplicationMenus.h"

namespace lyr::forms {
namespace {

// On any failure the pop-up is destroyed here and an empty handle is returned, so create() sees
// the failure.
win::UniqueHmenu barWithOnePopup() {
    win::UniqueHmenu bar(CreateMenu());
    HMENU popup = CreatePopupMenu();
    if (!bar || !popup ||
        !AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup), nullptr)) {
        if (popup)
            DestroyMenu(popup);
        return {};
    }
    return bar; // the bar owns the pop-up now
}

void track(HMENU popup, const MenuRecords& records, HWND owner, POINT at) {
    // The rebuild comes first, so the menu shows the records as they are now.
    rebuildPopup(popup, records);
    SetForegroundWindow(owner);
    TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, owner, nullptr);
    // Lets the menu close properly when the user clicks elsewhere.
    PostMessageW(owner, WM_USER, 0, 0);
}

} // namespace

bool ApplicationMenus::create() {
    trayBar_ = barWithOnePopup();
    contextBar_ = barWithOnePopup();
    // True only when both bars exist.
    return trayBar_ && contextBar_;
}

void ApplicationMenus::showTray(HWND owner, POINT at) {
    track(trayPopup(), tray_, owner, at);
}

void ApplicationMenus::showContext(HWND owner, POINT at) {
    // While the switch is off, a right click shows nothing.
    if (contextMenuOn_)
        track(contextPopup(), context_, owner, at);
}

void appendShownItems(const MenuRecords& records) {
    for (const MenuItem* item : itemsToShow(records)) {
        HMENU menu = static_cast<HMENU>(item->submenu);
        // The cast goes through unsigned so that a negative id keeps 32 bits: -1 becomes
        // 0xFFFFFFFF rather than a sign-extended 64-bit value, matching the UINT ids below.
        const auto id = static_cast<UINT_PTR>(static_cast<unsigned>(item->id));
        if (item->separator)
            AppendMenuW(menu, MF_SEPARATOR, id, nullptr);
        else
            AppendMenuW(menu, MF_STRING, id, item->text.c_str());
        // The states are combined with MF_BYCOMMAND, so the item is found by its id and each state
        // must be MF_ flag bits.
        CheckMenuItem(menu, static_cast<UINT>(item->id),
                      MF_BYCOMMAND | static_cast<UINT>(item->checkState));
        EnableMenuItem(menu, static_cast<UINT>(item->id),
                       MF_BYCOMMAND | static_cast<UINT>(item->enableState));
    }
}

void rebuildPopup(HMENU popup, const MenuRecords& records) {
    // Deletes position 0 until DeleteMenu fails, which is when the pop-up is empty.
    while (DeleteMenu(popup, 0, MF_BYPOSITION)) {
    }
    appendShownItems(records);
}

} // namespace lyr::forms
