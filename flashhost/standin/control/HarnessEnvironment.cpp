/*
 * Reads the test harness's settings from environment variables: a transcript path, a named frame
 * event and a flag. A variable that is unset or empty counts as absent. A path that starts with
 * '/' is converted to a drive path when the process runs under Wine.
 */
#include "flashhost/standin/control/HarnessEnvironment.h"

#include "common/text/Utf.h"
#include "common/win/UniqueHandle.h"

#include <windows.h>

namespace lyr::flash {
namespace {

std::optional<std::wstring> environmentVariable(const wchar_t* name) {
    // With a null buffer of size 0, the call returns the size needed, including the terminating
    // null. A result of 0 is taken as absent.
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::wstring value(needed, L'\0');
    DWORD got = GetEnvironmentVariableW(name, value.data(), needed);
    // A result at or above the buffer size means the variable grew between the two calls, so it is
    // treated as absent rather than read truncated.
    if (got == 0 || got >= needed)
        return std::nullopt;
    value.resize(got);
    return value;
}

std::wstring windowsPath(const std::wstring& path) {
    // Only a path beginning with '/' is taken as a Unix path; any other path passes through
    // unchanged.
    if (path.empty() || path[0] != L'/')
        return path;
    using Convert = LPWSTR(CDECL*)(LPCSTR);
    auto convert = reinterpret_cast<Convert>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    // The export exists only under Wine; elsewhere the path is returned as given, and so is a path
    // whose conversion fails.
    if (!convert)
        return path;
    std::string unixPath = text::wideToUtf8(path);
    // Wine hands the converted path out of the process heap.
    const win::UniqueProcessHeapMem<wchar_t> dos(convert(unixPath.c_str()));
    if (!dos)
        return path;
    return dos.get();
}

} // namespace

std::optional<std::wstring> transcriptPath() {
    auto path = environmentVariable(L"LYR_PLAYER_TRANSCRIPT");
    if (!path || path->empty())
        return std::nullopt;
    return windowsPath(*path);
}

std::optional<std::wstring> frameEventName() {
    auto name = environmentVariable(L"LYR_PLAYER_FRAME_EVENT");
    if (!name || name->empty())
        return std::nullopt;
    return name;
}

bool forgetAnswers() {
    const auto value = environmentVariable(L"LYR_PLAYER_FORGET_ANSWERS");
    return value && !value->empty();
}

} // namespace lyr::flash
