// The recording build of the library: every entry point appends one line,
// its name and its arguments in decimal, to the file named by the
// environment variable LYR_KIOSKLOCK_RECORD, and locks nothing. The log-on
// component's installed state is kept in memory so that callers that ask
// before installing behave as with the real library. For tests of callers.
#include "kiosklock/Exports.h"

#include "common/win/UniqueHandle.h"

#include <initializer_list>
#include <string>

namespace {

bool g_ginaInstalled = false;

void record(const char* name, std::initializer_list<long long> arguments) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"LYR_KIOSKLOCK_RECORD", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    std::string line = name;
    for (long long argument : arguments)
        line += ' ' + std::to_string(argument);
    line += '\n';
    lyr::win::UniqueFile file(CreateFileW(path, FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

int answer(const char* name) {
    const std::string entry = name;
    if (entry == "wlVersion")
        return kiosklock::kVersion;
    if (entry == "wlIsGinaInstalled")
        return g_ginaInstalled ? 1 : 0;
    if (entry == "wlInstallGina")
        g_ginaInstalled = true;
    if (entry == "wlUninstallGina")
        g_ginaInstalled = false;
    return 1;
}

} // namespace

#define KIOSKLOCK_UNPAREN(...) __VA_ARGS__
#define KIOSKLOCK_RECORDER(name, parameters, arguments)                                            \
    int WINAPI name parameters {                                                                   \
        record(#name, {KIOSKLOCK_UNPAREN arguments});                                              \
        return answer(#name);                                                                      \
    }
KIOSKLOCK_ENTRY_POINTS(KIOSKLOCK_RECORDER)
