#include "app/Workspace.h"

#include "common/SystemHelper.h"

#include <windows.h>

#include <cwchar>

namespace lyr::app {
namespace {

std::uint64_t fileTimeMs(const FILETIME& time) {
    return ((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) / 10000;
}

// A workspace's run is gone when its lock file can be deleted (nobody holds
// it), or when it has no lock and nothing was written in it for the grace
// time. A lock refused for any other reason leaves the workspace alone.
bool runIsGone(const std::wstring& directory, std::uint64_t nowMs) {
    if (DeleteFileW((directory + L"\\" + kWorkspaceLockName).c_str())) {
        return true;
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(directory.c_str(), GetFileExInfoStandard, &info)) {
        return false;
    }
    const std::uint64_t written = fileTimeMs(info.ftLastWriteTime);
    return nowMs > written && nowMs - written >= kUnlockedWorkspaceGraceMs;
}

} // namespace

uint32_t workspaceValue(uint32_t timeMs, uint32_t processId, uint32_t threadId) {
    return ((timeMs ^ processId) & 0xFFFF0000u) | ((threadId ^ processId) & 0x0000FFFFu);
}

std::wstring workspaceName(uint32_t value) {
    wchar_t name[32];
    std::swprintf(name, std::size(name), L"wrd%x.~lk", value);
    return name;
}

std::optional<Workspace> createWorkspace(const std::wstring& tempPath, uint32_t value) {
    if (tempPath.empty()) {
        return std::nullopt;
    }
    Workspace made{tempPath + workspaceName(value), {}};
    if (!CreateDirectoryW(made.directory.c_str(), nullptr)) {
        return std::nullopt;
    }
    made.lock.reset(CreateFileW((made.directory + L"\\" + kWorkspaceLockName).c_str(),
                                GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN,
                                nullptr));
    if (!made.lock) {
        const DWORD error = GetLastError();
        RemoveDirectoryW(made.directory.c_str());
        SetLastError(error);
        return std::nullopt;
    }
    return made;
}

std::optional<Workspace> createFreshWorkspace(const std::wstring& tempPath, uint32_t firstValue) {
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

std::optional<Workspace> createProcessWorkspace() {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length > MAX_PATH) {
        return std::nullopt;
    }
    // The milliseconds since the system started, as timeGetTime counts them,
    // read without loading the multimedia timers' DLL before the first frame;
    // the name takes only their upper 16 bits, which change once a minute.
    uint32_t value = workspaceValue(GetTickCount(), GetCurrentProcessId(), GetCurrentThreadId());
    const std::wstring tempPath(temp, length);
    auto made = createFreshWorkspace(tempPath, value);
    if (made) {
        removeStaleWorkspaces(tempPath, made->directory);
    }
    return made;
}

int removeStaleWorkspaces(const std::wstring& tempPath, const std::wstring& keep) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t nowMs = fileTimeMs(now);
    int removed = 0;
    WIN32_FIND_DATAW entry;
    win::UniqueFind find(FindFirstFileW((tempPath + L"wrd*.~lk").c_str(), &entry));
    if (!find) {
        return 0;
    }
    do {
        const std::wstring directory = tempPath + entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && directory != keep &&
            runIsGone(directory, nowMs)) {
            removeWorkspace(directory);
            ++removed;
        }
    } while (FindNextFileW(find.get(), &entry));
    return removed;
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

void removeWorkspace(Workspace& workspace) {
    workspace.lock.reset();
    removeWorkspace(workspace.directory);
    workspace.directory.clear();
}

} // namespace lyr::app
