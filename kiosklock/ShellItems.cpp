/*
 * Hides and shows the shell's windows in slots: one slot for the desktop icon list view and one
 * per item code from kFirstItem to kLastItem. Every request finds the slot's windows afresh
 * through windowsOf. It hides those that are visible and records them in the slot, so showing
 * later touches only windows hidden here that still exist. All slot state sits behind one SRW
 * lock, which restoreAll can merely try so that an ending process still shows the windows.
 */
#include "kiosklock/ShellItems.h"

#include "kiosklock/EntryPoints.h"
#include "kiosklock/SrwGuard.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <vector>

namespace kiosklock::items {
namespace {

// The list-view item-count message, sent by desktopIconCount to a window that lives in the shell's
// process.
constexpr UINT kListViewGetItemCount = 0x1000 + 4; // LVM_GETITEMCOUNT
// The range that disableItem and isItemDisabled accept; g_slots has kLastItem + 1 entries, so each
// code indexes its own slot directly.
constexpr int kFirstItem = kItemClock;
constexpr int kLastItem = kItemTaskbar;
// Slot 0 holds the desktop icon layer; slots 1 to 5 the items by code.
constexpr int kIconSlot = 0;

// disabled is what was last asked, even when no window was found; hidden holds only windows made
// invisible here, without duplicates.
struct Slot {
    bool disabled = false;
    std::vector<HWND> hidden;
};

// Guards g_slots; every slot read and write takes it through SrwGuard.
SRWLOCK g_lock = SRWLOCK_INIT;
std::array<Slot, kLastItem + 1> g_slots;

// A class name longer than the buffer is cut short and never matches, and a failed GetClassNameW
// gives no match.
bool hasClass(HWND window, const wchar_t* className) {
    wchar_t name[64];
    return GetClassNameW(window, name, 64) > 0 && std::wcscmp(name, className) == 0;
}

struct ClassSearch {
    const wchar_t* className;
    std::vector<HWND> found;
};

// Always returns TRUE, so the enumeration covers every top-level window.
BOOL CALLBACK collectOfClass(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<ClassSearch*>(parameter);
    if (hasClass(window, search->className))
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> topLevelOfClass(const wchar_t* className) {
    ClassSearch search{className, {}};
    EnumWindows(collectOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND taskbar() {
    return FindWindowW(L"Shell_TrayWnd", nullptr);
}

// The folder view that draws the desktop: below Progman, or below a WorkerW
// when a wallpaper slideshow moved it there.
HWND desktopFolderView() {
    // When Progman has no view, the first WorkerW holding one is used; once a view is found the
    // loop stops.
    HWND view =
        FindWindowExW(FindWindowW(L"Progman", nullptr), nullptr, L"SHELLDLL_DefView", nullptr);
    for (HWND worker : topLevelOfClass(L"WorkerW")) {
        if (view != nullptr)
            break;
        view = FindWindowExW(worker, nullptr, L"SHELLDLL_DefView", nullptr);
    }
    return view;
}

// Nothing is cached between calls, and add drops null handles, so a missing shell window gives an
// empty list rather than a null entry.
std::vector<HWND> windowsOf(int slot) {
    std::vector<HWND> windows;
    auto add = [&](HWND window) {
        if (window != nullptr)
            windows.push_back(window);
    };
    switch (slot) {
    case kIconSlot:
        add(FindWindowExW(desktopFolderView(), nullptr, L"SysListView32", nullptr));
        break;
    case kItemTaskbar:
        // Every taskbar: the primary one and those on other monitors.
        windows = topLevelOfClass(L"Shell_TrayWnd");
        for (HWND secondary : topLevelOfClass(L"Shell_SecondaryTrayWnd"))
            windows.push_back(secondary);
        break;
    case kItemStartButton: {
        HWND tray = taskbar();
        HWND start = FindWindowExW(tray, nullptr, L"Start", nullptr);
        // Only when the taskbar exists but has no Start child: every top-level Button of the
        // taskbar's thread is taken.
        if (start == nullptr && tray != nullptr) {
            // The round Start button of older shells: a top-level button of
            // the taskbar's thread.
            const DWORD trayThread = GetWindowThreadProcessId(tray, nullptr);
            for (HWND button : topLevelOfClass(L"Button")) {
                if (GetWindowThreadProcessId(button, nullptr) == trayThread)
                    add(button);
            }
        }
        add(start);
        break;
    }
    case kItemDesktop:
        // Progman plus any WorkerW that currently hosts the folder view, wherever the view lives.
        windows = topLevelOfClass(L"Progman");
        for (HWND worker : topLevelOfClass(L"WorkerW")) {
            if (FindWindowExW(worker, nullptr, L"SHELLDLL_DefView", nullptr) != nullptr)
                windows.push_back(worker);
        }
        break;
    case kItemNotificationArea:
        add(FindWindowExW(taskbar(), nullptr, L"TrayNotifyWnd", nullptr));
        break;
    case kItemClock:
        add(FindWindowExW(FindWindowExW(taskbar(), nullptr, L"TrayNotifyWnd", nullptr), nullptr,
                          L"TrayClockWClass", nullptr));
        break;
    // Unknown slot: an empty list, so hiding only marks the slot disabled.
    default:
        break;
    }
    return windows;
}

// The shell's windows belong to another process: their thread is told
// without waiting for it, which is also what the ending process may do.
void showWindow(HWND window, bool show) {
    // SW_SHOWNA shows a window without activating it, so restoring the shell does not take focus.
    const int command = show ? SW_SHOWNA : SW_HIDE;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        ShowWindow(window, command);
    else
        ShowWindowAsync(window, command);
}

// Windows already invisible are not recorded, so one the shell hid itself is not shown later;
// hiding again adds newly visible windows without repeating recorded ones.
void hideSlot(Slot& slot, int index) {
    for (HWND window : windowsOf(index)) {
        if (!IsWindowVisible(window))
            continue;
        showWindow(window, false);
        if (std::find(slot.hidden.begin(), slot.hidden.end(), window) == slot.hidden.end())
            slot.hidden.push_back(window);
    }
    // Set even when no window was found, so isItemDisabled reports the request.
    slot.disabled = true;
}

// Handles destroyed since hiding fail IsWindow and are skipped; the list is emptied either way.
void showSlot(Slot& slot) {
    for (HWND window : slot.hidden) {
        if (IsWindow(window))
            showWindow(window, true);
    }
    slot.hidden.clear();
    slot.disabled = false;
}

// Callers pass only the icon slot or a range-checked code, so the index is within g_slots.
void setSlot(int index, bool disable) {
    SrwGuard guard(g_lock);
    Slot& slot = g_slots[static_cast<std::size_t>(index)];
    if (disable)
        hideSlot(slot, index);
    else
        showSlot(slot);
}

} // namespace

int disableItem(int item, bool disable) {
    if (item < kFirstItem || item > kLastItem)
        return 0;
    setSlot(item, disable);
    return 1;
}

bool isItemDisabled(int item) {
    if (item < kFirstItem || item > kLastItem)
        return false;
    SrwGuard guard(g_lock);
    return g_slots[static_cast<std::size_t>(item)].disabled;
}

// Any index other than the whole layer returns 0 without touching the slot.
int disableDesktopIcon(int index, bool disable) {
    if (index != kAllDesktopIcons)
        return 0;
    setSlot(kIconSlot, disable);
    return 1;
}

// Uses the first list view found; with SMTO_ABORTIFHUNG and a 1000 ms limit, a hung shell or a
// failed send answers -1 instead of blocking.
int desktopIconCount() {
    const auto views = windowsOf(kIconSlot);
    if (views.empty())
        return -1;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(views.front(), kListViewGetItemCount, 0, 0, SMTO_ABORTIFHUNG, 1000,
                             &count))
        return -1;
    return static_cast<int>(count);
}

void restoreDesktopIcons() {
    setSlot(kIconSlot, false);
}

// Walks every slot, the icon layer included; without the lock in tryOnly mode the walk still runs.
void restoreAll(bool tryOnly) {
    SrwGuard guard(g_lock, tryOnly);
    for (Slot& slot : g_slots)
        showSlot(slot);
}

} // namespace kiosklock::items
