// The floor of the start-up benchmark: the least a Win32 program does to put
// one window on the screen. After its first paint it sets the named event in
// LYR_PAINTED_EVENT, if any, for the benchmark that waits for it.
#include <windows.h>

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        static bool told = false;
        wchar_t name[128];
        const DWORD length = told ? 0 : GetEnvironmentVariableW(L"LYR_PAINTED_EVENT", name, 128);
        if (length > 0 && length < 128) {
            told = true;
            if (HANDLE painted = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
                SetEvent(painted);
                CloseHandle(painted);
            }
        }
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"MinimalWindow";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, L"MinimalWindow", L"minimal window", WS_OVERLAPPEDWINDOW, 100,
                                  100, 320, 240, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
