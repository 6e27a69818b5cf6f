// Loading code from a file named by its full path: the control file, the
// extension files and the locking library. The file's own dependencies are
// looked for beside it and in the system folder only, never in the current
// folder or along PATH, where others may have put a DLL of the same name.
#pragma once

#include <windows.h>

#include <string>

namespace lyr::win {

inline HMODULE loadCodeFile(const std::wstring& fullPath) {
    HMODULE module = LoadLibraryExW(
        fullPath.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // A system without the search flags (Windows 7 before its update
    // KB2533623) refuses them; the file's folder then comes first instead.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
        module = LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return module;
}

} // namespace lyr::win
