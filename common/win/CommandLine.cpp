/*
 * Splits a command line with CommandLineToArgvW and copies each word into a vector before the
 * owner frees the LocalAlloc array.
 */
#include "common/win/CommandLine.h"

#include "common/win/UniqueHandle.h"

#include <windows.h>
#include <shellapi.h>

namespace lyr::win {

std::vector<std::wstring> commandLineWords(const wchar_t* commandLine) {
    if (!commandLine)
        return {};
    int count = 0;
    const UniqueLocalMem<wchar_t*> words(CommandLineToArgvW(commandLine, &count));
    if (!words)
        return {};
    return std::vector<std::wstring>(words.get(), words.get() + count);
}

} // namespace lyr::win
