// The form's menu bar, and the form's side of the application's tray and
// context menus (whose records the application keeps).
#include "forms/ApplicationMenus.h"
#include "forms/Form.h"

namespace lyr::forms {

// The counter is the main form's when `fromMainForm` is set and the application has a main form,
// and this form's own otherwise; the post-increment hands out the current value and advances it. A
// form that is not the main form therefore takes its bar ids from its own counter and its tray and
// context ids from the main form's, so the two can be equal.
int Form::takeMenuId(bool fromMainForm) {
    Form* counter = fromMainForm && app_.mainForm() ? app_.mainForm() : this;
    return counter->nextMenuId_++;
}

// --- the menu bar ----------------------------------------------------------------

void Form::addMenu(const std::wstring& title) {
    menuBar_.addMenu(window_.get(), title);
}

void Form::addMenuItem(const std::wstring& title, const std::wstring& text) {
    // The bar takes its item ids straight from this form's own counter, not through takeMenuId.
    menuBar_.addItem(window_.get(), title, text, nextMenuId_);
}

void Form::addMenuSeparator(const std::wstring& title) {
    menuBar_.addSeparator(window_.get(), title, nextMenuId_);
}

void Form::setMenuItemChecked(const std::wstring& title, const std::wstring& text, bool on) {
    menuBar_.setItemChecked(window_.get(), title, text, on);
}

void Form::setMenuItemEnabled(const std::wstring& title, const std::wstring& text, bool on) {
    menuBar_.setItemEnabled(window_.get(), title, text, on);
}

void Form::setMenuItemVisible(const std::wstring& title, const std::wstring& text, bool on) {
    menuBar_.setItemVisible(window_.get(), title, text, on);
}

void Form::removeMenuItem(const std::wstring& title, const std::wstring& text) {
    menuBar_.removeItem(window_.get(), title, text);
}

void Form::removeMenu(const std::wstring& title) {
    menuBar_.removeMenu(window_.get(), title);
}

// --- the application's menus ---------------------------------------------------

void Form::addTraySeparator() {
    ApplicationMenus& menus = app_.applicationMenus();
    // A separator is recorded under kSeparatorText with the flag set to true. Its id comes from
    // the shared counter, as for every tray and context entry.
    menus.tray().add(takeMenuId(true), TrayMenu, menus.trayPopup(), kSeparatorText, true);
}

void Form::addTrayItem(const std::wstring& text) {
    ApplicationMenus& menus = app_.applicationMenus();
    menus.tray().add(takeMenuId(true), TrayMenu, menus.trayPopup(), text, false);
    // The new item is enabled right after it is added, and it is looked up again by its text.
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
    // Only the application's on/off switch changes; the context records stay, so enableContextMenu
    // brings back the same items.
    app_.applicationMenus().setContextMenuOn(false);
}

void Form::enableContextMenu() {
    app_.applicationMenus().setContextMenuOn(true);
}

void Form::addContextSeparator() {
    ApplicationMenus& menus = app_.applicationMenus();
    // This works as the tray separator does, with the context popup and the ContextMenu kind.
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
    // The id comes from the low word of a WM_COMMAND whose high word is 0. Each of the three
    // checks runs even when an earlier one has matched.
    if (const MenuItem* item = menuBar_.itemOf(id))
        events::menuClick(*this, events::MenuKind::Main, item->text);
    ApplicationMenus& menus = app_.applicationMenus();
    if (const MenuItem* item = menus.tray().byId(id))
        events::menuClick(*this, events::MenuKind::Tray, item->text);
    if (const MenuItem* item = menus.context().byId(id))
        events::menuClick(*this, events::MenuKind::Context, item->text);
}

} // namespace lyr::forms
