// A form's menu bar: pop-up menus found by title and items by text, kept as
// records and rebuilt each time the bar opens. The bar is made on first use
// and belongs to the form window from then on; the window grows by a menu
// row for it and shrinks again when its last menu goes.
#pragma once

#include "forms/MenuRecords.h"

#include <windows.h>

#include <map>
#include <string>

namespace lyr::forms {

class FormMenuBar {
  public:
    // `window` is the form's own window throughout; an item's id is taken from
    // `nextId` only when its menu exists.
    void addMenu(HWND window, const std::wstring& title);
    void addItem(HWND window, const std::wstring& title, const std::wstring& text, int& nextId);
    void addSeparator(HWND window, const std::wstring& title, int& nextId);
    void setItemChecked(HWND window, const std::wstring& title, const std::wstring& text, bool on);
    void setItemEnabled(HWND window, const std::wstring& title, const std::wstring& text, bool on);
    void setItemVisible(HWND window, const std::wstring& title, const std::wstring& text, bool on);
    void removeItem(HWND window, const std::wstring& title, const std::wstring& text);
    void removeMenu(HWND window, const std::wstring& title);

    // True for this bar, when the window is about to open it.
    bool opens(HMENU menu) const { return bar_ && menu == bar_; }
    void rebuild(HWND window);
    const MenuItem* itemOf(int id) const { return items_.byId(id); }
    // The window went, and its bar with it.
    void windowGone() { bar_ = nullptr; }

  private:
    HMENU useBar(HWND window);
    // The bar's pop-up of that title, when it was added and is still there.
    HMENU menuOf(const std::wstring& title);

    // Owned by the window once set on it.
    HMENU bar_ = nullptr;
    int menuCount_ = 0;
    std::map<std::wstring, int> positions_;
    MenuRecords items_;
};

} // namespace lyr::forms
