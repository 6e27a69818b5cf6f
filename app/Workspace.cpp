#include "app/Workspace.h"

#include "common/SystemHelper.h"
#include "common/win/UniqueHandle.h"

#include <windows.h>

#include <cwchar>

namespace lyr::app {

uint32_t workspaceValue(uint32_t timeMs, uint32_t processId, uint32_t threadId) {
    return ((timeMs ^ processId) & 0xFFFF0000u) | ((threadId ^ processId) & 0x0000FFFFu);
}

std::wstring workspaceName(uint32_t value) {
    wchar_t name[32];
    std::swprintf(name, std::size(name), L"wrd%x.~lk", value);
    return name;
}

std::optional<std::wstring> createWorkspace(const std::wstring& tempPath, uint32_t value) {
    if (tempPath.empty()) {
        return std::nullopt;
    }
    std::wstring directory = tempPath + workspaceName(value);
    if (!CreateDirectoryW(directory.c_str(), nullptr)) {
        return std::nullopt;
    }
    return directory;
}

std::optional<std::wstring> createFreshWorkspace(const std::wstring& tempPath,
                                                 uint32_t firstValue) {
    uint32_t value = firstValue;
    for (int attempt = 0; attempt < kWorkspaceAttempts; ++attempt) {
        if (auto made = createWorkspace(tempPath, value)) {
            return made;
        }
        // Only a taken name is worth another try; a missing or unwritable
        // temporary folder fails the same way for every name.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return std::nullopt;
        }
        // A full-period step (odd increment, multiplier 1 mod 4), so no value
        // comes back within the attempts.
        value = value * 1664525u + 1013904223u;
    }
    return std::nullopt;
}

std::optional<std::wstring> createProcessWorkspace() {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length > MAX_PATH) {
        return std::nullopt;
    }
    // The milliseconds since the system started, as timeGetTime counts them,
    // read without loading the multimedia timers' DLL before the first frame;
    // the name takes only their upper 16 bits, which change once a minute.
    uint32_t value = workspaceValue(GetTickCount(), GetCurrentProcessId(), GetCurrentThreadId());
    return createFreshWorkspace(std::wstring(temp, length), value);
}

void removeWorkspace(const std::wstring& directory) {
    if (directory.empty()) {
        return;
    }
    WIN32_FIND_DATAW entry;
    win::UniqueFind find(FindFirstFileW((directory + L"\\*.*").c_str(), &entry));
    if (find) {
        do {
            if (std::wcscmp(entry.cFileName, L".") != 0 &&
                std::wcscmp(entry.cFileName, L"..") != 0) {
                DeleteFileW((directory + L"\\" + entry.cFileName).c_str());
            }
        } while (FindNextFileW(find.get(), &entry));
    }
    SystemHelper::instance().deleteTree(directory);
}

} // namespace lyr::app
