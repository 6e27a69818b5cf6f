// Finding a visible top-level window of any process, for the helper programs
// that scripts run beside a projector under Wine.
#pragma once

#include <windows.h>

namespace lyr::test {

template <typename Match> struct TopWindowSearch {
    Match& matches;
    HWND found = nullptr;

    static BOOL CALLBACK visit(HWND window, LPARAM param) {
        auto* search = reinterpret_cast<TopWindowSearch*>(param);
        if (IsWindowVisible(window) && search->matches(window)) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }
};

// The first visible top-level window for which `matches(window)` holds, or null.
template <typename Match> HWND findVisibleTopWindow(Match matches) {
    TopWindowSearch<Match> search{matches};
    EnumWindows(&TopWindowSearch<Match>::visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace lyr::test
