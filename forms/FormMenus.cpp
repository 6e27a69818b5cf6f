// The form's menu bar, and the form's side of the application's tray and
// context menus (whose records the application keeps).
#include "forms/ApplicationMenus.h"
#include "forms/DebugTrace.h"
#include "forms/Form.h"

namespace lyr::forms {
namespace {

constexpr int kMenuTextCapacity = 256;

// The position of the bar's pop-up menu with that title, or -1.
int findMenu(HMENU bar, const std::wstring& title) {
    if (!bar)
        return -1;
    for (int position = 0; GetSubMenu(bar, position); ++position) {
        wchar_t text[kMenuTextCapacity] = {};
        // The capacity counts the terminating zero: 255 characters fit.
        GetMenuStringW(bar, static_cast<UINT>(position), text, kMenuTextCapacity, MF_BYPOSITION);
        if (title == text)
            return position;
    }
    return -1;
}

} // namespace

int Form::takeMenuId(bool fromMainForm) {
    Form* counter = fromMainForm && app_.mainForm() ? app_.mainForm() : this;
    return counter->nextMenuId_++;
}

void Form::resizeForMenuBar(int sign) {
    const RECT r = windowRect();
    MoveWindow(window_.get(), r.left, r.top, r.right - r.left,
               r.bottom - r.top + sign * GetSystemMetrics(SM_CYMENU), TRUE);
}

HMENU Form::useMenuBar() {
    if (!menuBar_) {
        menuBar_ = CreateMenu();
        SetMenu(window_.get(), menuBar_); // the window owns it from now on
        resizeForMenuBar(+1);
    }
    return menuBar_;
}

HMENU Form::menuOf(const std::wstring& title) {
    if (menuPositions_.find(title) == menuPositions_.end())
        return nullptr;
    const int position = findMenu(menuBar_, title);
    return position < 0 ? nullptr : GetSubMenu(menuBar_, position);
}

void Form::addMenu(const std::wstring& title) {
    HMENU bar = useMenuBar();
    menuPositions_[title] = menuCount_;
    HMENU popup = CreatePopupMenu();
    if (!InsertMenuW(bar, static_cast<UINT>(-1), MF_BYPOSITION | MF_POPUP,
                     reinterpret_cast<UINT_PTR>(popup), title.c_str()))
        DestroyMenu(popup);
    ++menuCount_;
    DrawMenuBar(window_.get());
}

void Form::addMenuItem(const std::wstring& title, const std::wstring& text) {
    if (HMENU popup = menuOf(title)) {
        const int id = takeMenuId(false);
        barItems_.add(id, MenuBar, popup, text, false);
        AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(static_cast<unsigned>(id)),
                    text.c_str());
    }
    DrawMenuBar(window_.get());
}

void Form::addMenuSeparator(const std::wstring& title) {
    if (HMENU popup = menuOf(title))
        barItems_.add(takeMenuId(false), MenuBar, popup, kSeparatorText, true);
    DrawMenuBar(window_.get());
}

void Form::setMenuItemChecked(const std::wstring& title, const std::wstring& text, bool on) {
    if (menuOf(title))
        barItems_.setChecked(text, on);
    DrawMenuBar(window_.get());
}

void Form::setMenuItemEnabled(const std::wstring& title, const std::wstring& text, bool on) {
    if (menuOf(title))
        barItems_.setEnabled(text, on);
    DrawMenuBar(window_.get());
}

void Form::setMenuItemVisible(const std::wstring& title, const std::wstring& text, bool on) {
    if (menuOf(title))
        barItems_.setVisible(text, on);
    DrawMenuBar(window_.get());
}

void Form::removeMenuItem(const std::wstring& title, const std::wstring& text) {
    if (menuOf(title))
        barItems_.remove(text);
    DrawMenuBar(window_.get());
}

void Form::removeMenu(const std::wstring& title) {
    // Removing from a form that never had a menu bar adds none.
    if (!menuBar_)
        return;
    const auto entry = menuPositions_.find(title);
    if (entry != menuPositions_.end()) {
        const int position = findMenu(menuBar_, title);
        if (position >= 0) {
            // The items keep their records, but their system menu is
            // destroyed here and its handle may be reused by a later menu.
            barItems_.forgetSubmenu(GetSubMenu(menuBar_, position));
            DeleteMenu(menuBar_, static_cast<UINT>(position), MF_BYPOSITION);
        }
        menuPositions_.erase(entry);
        if (menuPositions_.empty())
            resizeForMenuBar(-1);
    }
    DrawMenuBar(window_.get());
}

void Form::rebuildMenuBar() {
    for (const auto& [id, item] : barItems_.items())
        if (item.submenu)
            DeleteMenu(static_cast<HMENU>(item.submenu), static_cast<UINT>(id), MF_BYCOMMAND);
    appendShownItems(barItems_);
    DrawMenuBar(window_.get());
    debugTrace("WM_INITMENU\n");
}

// --- the application's menus ---------------------------------------------------

void Form::addTraySeparator() {
    ApplicationMenus& menus = app_.applicationMenus();
    menus.tray().add(takeMenuId(true), TrayMenu, menus.trayPopup(), kSeparatorText, true);
}

void Form::addTrayItem(const std::wstring& text) {
    ApplicationMenus& menus = app_.applicationMenus();
    menus.tray().add(takeMenuId(true), TrayMenu, menus.trayPopup(), text, false);
    menus.tray().setEnabled(text, true);
}

void Form::setTrayItemChecked(const std::wstring& text, bool on) {
    app_.applicationMenus().tray().setChecked(text, on);
}

void Form::setTrayItemEnabled(const std::wstring& text, bool on) {
    app_.applicationMenus().tray().setEnabled(text, on);
}

void Form::setTrayItemVisible(const std::wstring& text, bool on) {
    app_.applicationMenus().tray().setVisible(text, on);
}

void Form::removeTrayItem(const std::wstring& text) {
    app_.applicationMenus().tray().remove(text);
}

void Form::disableContextMenu() {
    app_.applicationMenus().setContextMenuOn(false);
}

void Form::enableContextMenu() {
    app_.applicationMenus().setContextMenuOn(true);
}

void Form::addContextSeparator() {
    ApplicationMenus& menus = app_.applicationMenus();
    menus.context().add(takeMenuId(true), ContextMenu, menus.contextPopup(), kSeparatorText, true);
}

void Form::addContextItem(const std::wstring& text) {
    ApplicationMenus& menus = app_.applicationMenus();
    menus.context().add(takeMenuId(true), ContextMenu, menus.contextPopup(), text, false);
    menus.context().setEnabled(text, true);
}

void Form::setContextItemChecked(const std::wstring& text, bool on) {
    app_.applicationMenus().context().setChecked(text, on);
}

void Form::setContextItemEnabled(const std::wstring& text, bool on) {
    app_.applicationMenus().context().setEnabled(text, on);
}

void Form::setContextItemVisible(const std::wstring& text, bool on) {
    app_.applicationMenus().context().setVisible(text, on);
}

void Form::removeContextItem(const std::wstring& text) {
    app_.applicationMenus().context().remove(text);
}

// The three look-ups are independent: an id of this form's bar that equals a
// tray or context item's id raises those events too.
void Form::menuCommand(int id) {
    if (const MenuItem* item = barItems_.byId(id))
        events::menuClick(*this, events::MenuKind::Main, item->text);
    ApplicationMenus& menus = app_.applicationMenus();
    if (const MenuItem* item = menus.tray().byId(id))
        events::menuClick(*this, events::MenuKind::Tray, item->text);
    if (const MenuItem* item = menus.context().byId(id))
        events::menuClick(*this, events::MenuKind::Context, item->text);
}

} // namespace lyr::forms
