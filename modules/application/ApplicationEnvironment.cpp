/*
 * Reads process facts for the Application module: command-line words, environment values and the
 * executable's name and path. moduleFileName grows its buffer until the name fits, and the
 * executable functions build on it.
 */
#include "modules/application/ApplicationEnvironment.h"

#include "common/win/CommandLine.h"

#include <windows.h>

#include <vector>

namespace lyr::modules {
namespace {

std::wstring moduleFileName(HMODULE module) {
    // Long paths do not fit MAX_PATH: grow until the name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    // A length equal to the buffer size means the name was cut, so the buffer doubles: 260, 520
    // and on up to 33280, where the 32768 check returns empty.
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::wstring commandLineArgument(const wchar_t* commandLine, std::int32_t index) {
    // Index 0 is the program itself and is never returned.
    if (index <= 0)
        return {};
    const std::vector<std::wstring> words = win::commandLineWords(commandLine);
    // Indexes past the last word give empty.
    if (std::size_t(index) >= words.size())
        return {};
    return words[std::size_t(index)];
}

std::wstring environmentValueForMovie(const std::wstring& name) {
    std::wstring value(256, L'\0');
    for (;;) {
        // An unset variable answers empty directly, without passing through
        // environmentTextForMovie.
        const DWORD length =
            GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return {};
        // On success the length excludes the terminator and is below the buffer size.
        if (length < value.size()) {
            value.resize(length);
            return environmentTextForMovie(value);
        }
        // Too small: the call gave the size needed, terminator included.
        value.assign(length, L'\0');
    }
}

std::wstring executableFileName() {
    // A null module handle names the executable itself.
    return fileNameOfPath(moduleFileName(nullptr));
}

std::wstring executablePath(HINSTANCE instance) {
    return moduleFileName(instance);
}

} // namespace lyr::modules
