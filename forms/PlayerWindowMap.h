// Which form a player window belongs to: filled by create, emptied when the
// form lets go of its player. The player-window procedure finds its form here.
// Used on the user-interface thread only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>

namespace lyr::forms {

class Form;

class PlayerWindowMap {
  public:
    void insert(HWND player, Form* form) { forms_[player] = form; }
    void erase(HWND player) { forms_.erase(player); }
    Form* find(HWND player) const {
        const auto it = forms_.find(player);
        return it == forms_.end() ? nullptr : it->second;
    }
    std::size_t size() const { return forms_.size(); }

  private:
    std::map<HWND, Form*> forms_;
};

// The one map of the process.
PlayerWindowMap& playerWindowMap();

} // namespace lyr::forms
