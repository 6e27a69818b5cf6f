// The form's menu bar and the application's tray and context menus are not
// built yet: these operations are accepted and have no effect, and menu
// messages change nothing.
#include "forms/Form.h"

namespace lyr::forms {

void Form::addMenuSeparator(const std::wstring&) {}
void Form::addMenu(const std::wstring&) {}
void Form::addMenuItem(const std::wstring&, const std::wstring&) {}
void Form::setMenuItemChecked(const std::wstring&, const std::wstring&, bool) {}
void Form::setMenuItemEnabled(const std::wstring&, const std::wstring&, bool) {}
void Form::setMenuItemVisible(const std::wstring&, const std::wstring&, bool) {}
void Form::removeMenu(const std::wstring&) {}
void Form::removeMenuItem(const std::wstring&, const std::wstring&) {}
void Form::addTraySeparator() {}
void Form::addTrayItem(const std::wstring&) {}
void Form::setTrayItemChecked(const std::wstring&, bool) {}
void Form::setTrayItemEnabled(const std::wstring&, bool) {}
void Form::setTrayItemVisible(const std::wstring&, bool) {}
void Form::removeTrayItem(const std::wstring&) {}
void Form::disableContextMenu() {}
void Form::enableContextMenu() {}
void Form::addContextSeparator() {}
void Form::addContextItem(const std::wstring&) {}
void Form::setContextItemChecked(const std::wstring&, bool) {}
void Form::setContextItemEnabled(const std::wstring&, bool) {}
void Form::setContextItemVisible(const std::wstring&, bool) {}
void Form::removeContextItem(const std::wstring&) {}
void Form::menuCommand(int) {}
void Form::rebuildMenuBar() {}

} // namespace lyr::forms
