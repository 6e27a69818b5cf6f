// waitwindow <class> [seconds] [gone]: waits until a visible top-level window
// of that window class exists (with "gone": until none is visible). Exit code
// 0 when that happened in time, 1 otherwise. Lets scripts that run a
// projector under Wine take screenshots at the right moments.
#include "TopWindows.h"

#include <cstdlib>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const int seconds = argc > 2 ? _wtoi(argv[2]) : 30;
    const bool gone = argc > 3 && wcscmp(argv[3], L"gone") == 0;
    const auto ofClass = [windowClass = argv[1]](HWND window) {
        wchar_t name[256];
        return GetClassNameW(window, name, 256) > 0 && wcscmp(name, windowClass) == 0;
    };
    for (int waited = 0; waited <= seconds * 20; ++waited) {
        if ((lyr::test::findVisibleTopWindow(ofClass) != nullptr) != gone) {
            return 0;
        }
        Sleep(50);
    }
    return 1;
}
