/*
 * Keeps menu items in two maps, text to id and id to item, so a lookup by text goes through the
 * id. add writes both maps, each setter changes the item found by text, and itemsToShow walks the
 * items in ascending id order to pick what a rebuild appends.
 */
#include "forms/MenuRecords.h"

namespace lyr::forms {

MenuItem& MenuRecords::add(int id, int kind, void* submenu, const std::wstring& text,
                           bool separator) {
    MenuItem item;
    item.text = text;
    item.kind = kind;
    item.submenu = submenu;
    item.id = id;
    item.separator = separator;
    // Overwrites any earlier mapping of this text, and the assignment below replaces an earlier
    // item of the same id whole.
    ids_[text] = id;
    return items_[id] = std::move(item);
}

MenuItem* MenuRecords::byText(const std::wstring& text) {
    const auto id = ids_.find(text);
    if (id == ids_.end())
        return nullptr;
    const auto item = items_.find(id->second);
    return item == items_.end() ? nullptr : &item->second;
}

const MenuItem* MenuRecords::byId(int id) const {
    const auto item = items_.find(id);
    return item == items_.end() ? nullptr : &item->second;
}

void MenuRecords::setChecked(const std::wstring& text, bool on) {
    if (MenuItem* item = byText(text))
        item->checkState = on ? kMenuChecked : kMenuUnchecked;
}

void MenuRecords::setEnabled(const std::wstring& text, bool on) {
    if (MenuItem* item = byText(text))
        item->enableState = on ? kMenuEnabled : kMenuGrayed;
}

void MenuRecords::setVisible(const std::wstring& text, bool on) {
    if (MenuItem* item = byText(text))
        item->visible = on;
}

void MenuRecords::remove(const std::wstring& text) {
    if (MenuItem* item = byText(text))
        item->removed = true;
}

void MenuRecords::forgetSubmenu(void* submenu) {
    for (auto& [id, item] : items_)
        if (item.submenu == submenu)
            item.submenu = nullptr;
}

std::vector<const MenuItem*> itemsToShow(const MenuRecords& records) {
    std::vector<const MenuItem*> shown;
    bool appended = false;
    for (const auto& [id, item] : records.items()) {
        if (!item.visible || item.removed || !item.submenu)
            continue;
        if (item.separator && !appended)
            continue;
        // Only a non-separator sets the flag, so leading separators are dropped: ids 1 "---", 2
        // "Open", 3 "---" yield Open, then the separator.
        appended = appended || !item.separator;
        shown.push_back(&item);
    }
    return shown;
}

} // namespace lyr::forms
