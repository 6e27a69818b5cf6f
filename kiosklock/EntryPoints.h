// The 26 entry points of the kiosk locking library, in binding order, as one
// table: the library's exports, its recording build and the runtime's
// binding are all generated from it, so none can drift from the others.
//
// Every entry point uses the Windows API calling convention and takes and
// returns 32-bit integers; a window handle travels as its 32-bit value
// (window handles are 32-bit values on 64-bit Windows too). The one
// exception is the callback of wlSetKeyCallback, a pointer, which is 32 bits
// wide only in the 32-bit build.
//
// X(name, parameter list, argument list)
#pragma once

#include <cstdint>

#define KIOSKLOCK_ENTRY_POINTS(X)                                                                  \
    X(wlVersion, (), ())                                                                           \
    X(wlDisableKey, (int window, int virtualKey, int modifiers, int disable),                      \
      (window, virtualKey, modifiers, disable))                                                    \
    X(wlIsKeyDisabled, (int virtualKey, int modifiers), (virtualKey, modifiers))                   \
    X(wlGetDisabledKey, (int index), (index))                                                      \
    X(wlSetKeySendMessage, (int message), (message))                                               \
    X(wlSetKeyPostMessage, (int message), (message))                                               \
    X(wlSetKeyCallback, (std::intptr_t callback), (callback))                                      \
    X(wlRestoreAll, (), ())                                                                        \
    X(wlDisableItem, (int item, int disable), (item, disable))                                     \
    X(wlIsItemDisabled, (int item), (item))                                                        \
    X(wlInstallGina, (int code), (code))                                                           \
    X(wlUninstallGina, (int code), (code))                                                         \
    X(wlIsGinaInstalled, (), ())                                                                   \
    X(wlIsNTSystem, (), ())                                                                        \
    X(wlNeedGinaInstall, (), ())                                                                   \
    X(wlExitWindows, (int flags), (flags))                                                         \
    X(wlWinVersion, (), ())                                                                        \
    X(wlGetKeyState, (int virtualKey), (virtualKey))                                               \
    X(wlSetKeyState, (int virtualKey, int on), (virtualKey, on))                                   \
    X(wlIsAdmin, (), ())                                                                           \
    X(wlEnableAutologin, (int enable), (enable))                                                   \
    X(wlMapScancode, (int fromScancode, int toScancode), (fromScancode, toScancode))               \
    X(wlDisableDesktopIcon, (int index, int disable), (index, disable))                            \
    X(wlDesktopIconCount, (), ())                                                                  \
    X(wlRestoreDesktopIcons, (), ())                                                               \
    X(wlExit, (), ())

namespace kiosklock {

// Modifier codes of wlDisableKey, combined by addition.
inline constexpr int kModAlt = 1;
inline constexpr int kModCtrl = 2;
inline constexpr int kModShift = 4;
inline constexpr int kModWin = 8;

// Item codes of wlDisableItem.
inline constexpr int kItemClock = 1;
inline constexpr int kItemDesktop = 2;
inline constexpr int kItemStartButton = 3;
inline constexpr int kItemNotificationArea = 4;
inline constexpr int kItemTaskbar = 5;

// wlDisableDesktopIcon's index for the whole icon layer.
inline constexpr int kAllDesktopIcons = -1;

// wlVersion: major in the high byte, minor in the low byte.
inline constexpr int kVersion = 0x0100;

#ifdef _WIN32
// The callback of wlSetKeyCallback: the virtual key and modifier code of a
// swallowed combination, called on the library's hook thread.
using KeyCallback = void(__stdcall*)(int virtualKey, int modifiers);
#endif

} // namespace kiosklock
