// waitwindow <class> [seconds] [gone]: waits until a visible top-level window
// of that window class exists (with "gone": until none is visible). Exit code
// 0 when that happened in time, 1 otherwise. Lets scripts that run a
// projector under Wine take screenshots at the right moments.
#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

struct Search {
    const wchar_t* windowClass;
    bool found = false;
};

BOOL CALLBACK match(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t name[256];
    if (IsWindowVisible(window) && GetClassNameW(window, name, 256) > 0 &&
        wcscmp(name, search->windowClass) == 0) {
        search->found = true;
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
    const bool gone = argc > 3 && wcscmp(argv[3], L"gone") == 0;
    for (int waited = 0; waited <= seconds * 20; ++waited) {
        Search search{argv[1]};
        EnumWindows(match, reinterpret_cast<LPARAM>(&search));
        if (search.found != gone) {
            return 0;
        }
        Sleep(50);
    }
    return 1;
}
