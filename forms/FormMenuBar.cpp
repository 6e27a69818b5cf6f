/*
 * Manages a form's menu bar, made on first use, with pop-up menus tracked by title in positions_.
 * Their items are recorded in items_ with ids drawn from the caller's counter. Each operation
 * finds a pop-up by matching the bar's current titles rather than by the stored position, and most
 * end by redrawing the bar. The window grows by a menu row when the bar appears and shrinks when
 * the last tracked title is removed. rebuild deletes recorded items from their submenus and
 * appends the shown items again.
 */
#include "forms/FormMenuBar.h"

#include "forms/ApplicationMenus.h"
#include "forms/DebugTrace.h"

namespace lyr::forms {
namespace {

constexpr int kMenuTextCapacity = 256;

// The position of the bar's pop-up menu with that title, or -1.
int findMenu(HMENU bar, const std::wstring& title) {
    if (!bar)
        return -1;
    // The loop stops at the first position without a submenu, and among equal titles the first
    // wins.
    for (int position = 0; GetSubMenu(bar, position); ++position) {
        wchar_t text[kMenuTextCapacity] = {};
        // The capacity counts the terminating zero: 255 characters fit.
        GetMenuStringW(bar, static_cast<UINT>(position), text, kMenuTextCapacity, MF_BYPOSITION);
        // A title longer than 255 characters is read back truncated, so it never matches.
        if (title == text)
            return position;
    }
    return -1;
}

// Grows (+1) or shrinks (-1) the window by a menu row.
void resizeForBar(HWND window, int sign) {
    RECT r{};
    GetWindowRect(window, &r);
    MoveWindow(window, r.left, r.top, r.right - r.left,
               r.bottom - r.top + sign * GetSystemMetrics(SM_CYMENU), TRUE);
}

} // namespace

HMENU FormMenuBar::useBar(HWND window) {
    if (!bar_) {
        bar_ = CreateMenu();
        SetMenu(window, bar_); // the window owns it from now on
        resizeForBar(window, +1);
    }
    return bar_;
}

HMENU FormMenuBar::menuOf(const std::wstring& title) {
    // A title not added through addMenu gives null, even when the bar holds a menu of that name.
    if (positions_.find(title) == positions_.end())
        return nullptr;
    const int position = findMenu(bar_, title);
    return position < 0 ? nullptr : GetSubMenu(bar_, position);
}

void FormMenuBar::addMenu(HWND window, const std::wstring& title) {
    HMENU bar = useBar(window);
    // The stored value is the count of menus ever added; removeMenu does not lower it, so lookups
    // go by title instead.
    positions_[title] = menuCount_;
    HMENU popup = CreatePopupMenu();
    // Position -1 appends at the end. On failure, the pop-up is destroyed, but the title stays
    // recorded and the count still grows.
    if (!InsertMenuW(bar, static_cast<UINT>(-1), MF_BYPOSITION | MF_POPUP,
                     reinterpret_cast<UINT_PTR>(popup), title.c_str()))
        DestroyMenu(popup);
    ++menuCount_;
    DrawMenuBar(window);
}

void FormMenuBar::addItem(HWND window, const std::wstring& title, const std::wstring& text,
                          int& nextId) {
    if (HMENU popup = menuOf(title)) {
        // An id is used only when the menu is found: with nextId 5, this item gets 5 and 6 is
        // left.
        const int id = nextId++;
        items_.add(id, MenuBar, popup, text, false);
        // Going through unsigned turns a negative id into its 32-bit value before widening.
        AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(static_cast<unsigned>(id)),
                    text.c_str());
    }
    DrawMenuBar(window);
}

void FormMenuBar::addSeparator(HWND window, const std::wstring& title, int& nextId) {
    if (HMENU popup = menuOf(title))
        items_.add(nextId++, MenuBar, popup, kSeparatorText, true);
    DrawMenuBar(window);
}

void FormMenuBar::setItemChecked(HWND window, const std::wstring& title, const std::wstring& text,
                                 bool on) {
    // The pop-up only gates the call; items_ finds the item by its text alone.
    if (menuOf(title))
        items_.setChecked(text, on);
    DrawMenuBar(window);
}

void FormMenuBar::setItemEnabled(HWND window, const std::wstring& title, const std::wstring& text,
                                 bool on) {
    if (menuOf(title))
        items_.setEnabled(text, on);
    DrawMenuBar(window);
}

void FormMenuBar::setItemVisible(HWND window, const std::wstring& title, const std::wstring& text,
                                 bool on) {
    if (menuOf(title))
        items_.setVisible(text, on);
    DrawMenuBar(window);
}

void FormMenuBar::removeItem(HWND window, const std::wstring& title, const std::wstring& text) {
    if (menuOf(title))
        items_.remove(text);
    DrawMenuBar(window);
}

void FormMenuBar::removeMenu(HWND window, const std::wstring& title) {
    // Removing from a form that never had a menu bar adds none.
    if (!bar_)
        return;
    // A title never added changes nothing but the redraw.
    const auto entry = positions_.find(title);
    if (entry != positions_.end()) {
        const int position = findMenu(bar_, title);
        if (position >= 0) {
            // The items keep their records, but their system menu is
            // destroyed here and its handle may be reused by a later menu.
            items_.forgetSubmenu(GetSubMenu(bar_, position));
            DeleteMenu(bar_, static_cast<UINT>(position), MF_BYPOSITION);
        }
        positions_.erase(entry);
        // The window shrinks only when the last recorded title is gone.
        if (positions_.empty())
            resizeForBar(window, -1);
    }
    DrawMenuBar(window);
}

void FormMenuBar::rebuild(HWND window) {
    // Items with no submenu are skipped; the others are deleted from it by id before the shown
    // ones are appended again.
    for (const auto& [id, item] : items_.items())
        if (item.submenu)
            DeleteMenu(static_cast<HMENU>(item.submenu), static_cast<UINT>(id), MF_BYCOMMAND);
    appendShownItems(items_);
    DrawMenuBar(window);
    debugTrace("WM_INITMENU\n");
}

} // namespace lyr::forms
