// Reading and pressing the windows of a dialog the way a person would, from
// another thread or another process.
#pragma once

#include <windows.h>

#include <string>

namespace lyr::test {

// WM_GETTEXT rather than GetWindowTextW: the latter does not read the
// controls of another process.
inline std::wstring windowText(HWND window) {
    wchar_t text[512] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        2000, nullptr);
    return text;
}

// Presses a dialog button as a user would: the button itself handles the
// click. False when the dialog has no such button.
inline bool pressButton(HWND dialog, int buttonId) {
    HWND button = GetDlgItem(dialog, buttonId);
    if (!button) {
        return false;
    }
    SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    return true;
}

} // namespace lyr::test
