/*
 * Answers questions about the running system and performs the few system actions that need no
 * library state: the version, administrator membership, key states and log-off or shutdown. The
 * functions stand alone except that setKeyState reads keyState first. exitWindows enables the
 * shut-down privilege on the process token before calling ExitWindowsEx when the flags need it.
 */
#include "kiosklock/SystemQueries.h"

#include "common/win/UniqueHandle.h"

#include <windows.h>

namespace kiosklock::sys {
namespace {

// The three toggle keys, the only ones setKeyState changes.
bool isLockKey(int virtualKey) {
    return virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL;
}

bool enableShutdownPrivilege() {
    lyr::win::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()))
        return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        return false;
    // AdjustTokenPrivileges succeeds even when the privilege is not held, reporting
    // ERROR_NOT_ALL_ASSIGNED through GetLastError, so both are checked.
    return AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           GetLastError() == ERROR_SUCCESS;
}

} // namespace

int windowsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0)
        return 0;
    // Example: 10.0 gives 0x0A00 = 2560 and 6.1 gives 0x0601 = 1537; 0 means RtlGetVersion could
    // not be found or failed.
    return static_cast<int>(((info.dwMajorVersion & 0xFF) << 8) | (info.dwMinorVersion & 0xFF));
}

bool isAdmin() {
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return false;
    BOOL member = FALSE;
    // A failed check counts as not an administrator; the SID is freed on both paths.
    const bool checked = CheckTokenMembership(nullptr, administrators, &member) != 0;
    FreeSid(administrators);
    return checked && member != 0;
}

int keyState(int virtualKey) {
    if (isLockKey(virtualKey))
        return (GetKeyState(virtualKey) & 1) != 0 ? 1 : 0;
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0 ? 1 : 0;
}

int setKeyState(int virtualKey, bool on) {
    if (!isLockKey(virtualKey))
        return 0;
    // Already in the wanted state: nothing is sent and the answer is 1.
    if ((keyState(virtualKey) != 0) == on)
        return 1;
    INPUT presses[2]{};
    for (INPUT& press : presses) {
        press.type = INPUT_KEYBOARD;
        press.ki.wVk = static_cast<WORD>(virtualKey);
    }
    presses[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // One press and one release flip the toggle; 1 only when both events were inserted.
    return SendInput(2, presses, sizeof(INPUT)) == 2 ? 1 : 0;
}

int exitWindows(int flags) {
    const auto value = static_cast<UINT>(flags);
    // Log-off alone needs no privilege; when enabling it fails for shutdown, restart or power-off,
    // ExitWindowsEx is not called.
    if ((value & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) != 0 && !enableShutdownPrivilege())
        return 0;
    return ExitWindowsEx(value, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED) ? 1 : 0;
}

} // namespace kiosklock::sys
