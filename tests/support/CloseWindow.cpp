// closewindow <caption> [seconds]: waits for a visible top-level window with
// that caption and asks it to close, as a click on its close box would.
// Exit code 0 when a window was found, 1 otherwise. Used by scripts that run
// a projector under Wine, where no window manager can close it.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

struct Search {
    const wchar_t* caption;
    HWND found = nullptr;
};

BOOL CALLBACK match(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t text[512];
    if (IsWindowVisible(window) && GetWindowTextW(window, text, 512) > 0 &&
        wcscmp(text, search->caption) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
    for (int waited = 0; waited <= seconds * 10; ++waited) {
        Search search{argv[1]};
        EnumWindows(match, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
