// closewindow <caption> [seconds]: waits for a visible top-level window with
// that caption and asks it to close, as a click on its close box would.
// Exit code 0 when a window was found, 1 otherwise; the window's handle is
// printed as 16 hexadecimal digits, the way Wine's traces show handles. Used
// by scripts that run a projector under Wine, where no window manager can
// close it.
#include "TopWindows.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
    const auto captioned = [caption = argv[1]](HWND window) {
        wchar_t text[512];
        return GetWindowTextW(window, text, 512) > 0 && wcscmp(text, caption) == 0;
    };
    for (int waited = 0; waited <= seconds * 10; ++waited) {
        if (HWND found = lyr::test::findVisibleTopWindow(captioned)) {
            std::printf("%016llX\n",
                        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(found)));
            PostMessageW(found, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
