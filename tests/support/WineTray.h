// Wine's notification area as the tests see it from outside. With no tray
// of the X desktop to dock into, Wine's X11 driver shows each icon as a
// window of the class "__winex11_tray_icon" inside its own "Wine System Tray"
// window; the icon's tooltip and its balloons are tooltip windows of the
// shell's process, whose shown text WM_GETTEXT hands back across processes.
// Clicks on an icon window reach the icon's owner as the callback message.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace lyr::test {

inline constexpr wchar_t kWineTrayIconClass[] = L"__winex11_tray_icon";

namespace detail {

struct WindowList {
    std::vector<HWND> windows;
    const wchar_t* className;

    // Every descendant of a top-level window.
    static BOOL CALLBACK take(HWND window, LPARAM param) {
        auto* list = reinterpret_cast<WindowList*>(param);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (IsWindowVisible(window) && std::wstring(name) == list->className)
            list->windows.push_back(window);
        return TRUE;
    }
    static BOOL CALLBACK collect(HWND window, LPARAM param) {
        take(window, param);
        EnumChildWindows(window, &take, param);
        return TRUE;
    }
};

} // namespace detail

// The visible windows of a class, top-level or below one, of every process.
inline std::vector<HWND> visibleWindowsOfClass(const wchar_t* className) {
    detail::WindowList list{{}, className};
    EnumWindows(&detail::WindowList::collect, reinterpret_cast<LPARAM>(&list));
    return list.windows;
}

inline std::vector<HWND> trayIconWindows() {
    return visibleWindowsOfClass(kWineTrayIconClass);
}

// The text a visible tooltip window of another process shows now, for those
// that are balloons (`balloon`) or plain tips.
inline std::vector<std::wstring> shownTooltips(bool balloon) {
    std::vector<std::wstring> out;
    for (HWND tip : visibleWindowsOfClass(TOOLTIPS_CLASSW)) {
        DWORD process = 0;
        GetWindowThreadProcessId(tip, &process);
        const bool isBalloon = (GetWindowLongPtrW(tip, GWL_STYLE) & TTS_BALLOON) != 0;
        if (process == GetCurrentProcessId() || isBalloon != balloon)
            continue;
        wchar_t text[512] = {};
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(tip, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            2000, &copied);
        out.emplace_back(text);
    }
    return out;
}

inline POINT centreOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Real mouse input at a screen point: moves there, then the button events.
inline void mouseAt(POINT at, std::initializer_list<DWORD> buttonEvents) {
    SetCursorPos(at.x, at.y);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
    for (DWORD flags : buttonEvents) {
        INPUT button{};
        button.type = INPUT_MOUSE;
        button.mi.dwFlags = flags;
        SendInput(1, &button, sizeof button);
    }
}

inline void pressKeys(std::initializer_list<WORD> keys) {
    for (WORD key : keys) {
        INPUT press[2]{};
        press[0].type = press[1].type = INPUT_KEYBOARD;
        press[0].ki.wVk = press[1].ki.wVk = key;
        press[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, press, sizeof(INPUT));
    }
}

} // namespace lyr::test
