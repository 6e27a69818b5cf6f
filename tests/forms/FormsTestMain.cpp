// Entry point of the Windows form tests. Under Wine without a window manager,
// hiding a managed top-level window waits two seconds for a state change that
// never comes; the tests hide and destroy many windows, so this program asks
// Wine's X11 driver not to manage its windows. The setting is per program
// (AppDefaults) and is read when the driver starts, which is before wmain:
// the first run in a new Wine prefix stores it and runs the tests in a child
// process that sees it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

enum class Setting { NotWine, AlreadySet, JustSet, Failed };

Setting unmanageWindowsUnderWine() {
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        return Setting::NotWine;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return Setting::Failed;
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            name = p + 1;
    const std::wstring key =
        std::wstring(L"Software\\Wine\\AppDefaults\\") + name + L"\\X11 Driver";
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return Setting::Failed;
    wchar_t current[8] = {};
    DWORD size = sizeof current;
    Setting result = Setting::AlreadySet;
    if (RegQueryValueExW(handle, L"Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(current),
                         &size) != ERROR_SUCCESS ||
        lstrcmpW(current, L"N") != 0) {
        const wchar_t value[] = L"N";
        result = RegSetValueExW(handle, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                sizeof value) == ERROR_SUCCESS
                     ? Setting::JustSet
                     : Setting::Failed;
    }
    RegCloseKey(handle);
    return result;
}

// Runs this program again with the same command line; its exit code.
int runAgain() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = GetCommandLineW();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (unmanageWindowsUnderWine() == Setting::JustSet)
        return runAgain();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
