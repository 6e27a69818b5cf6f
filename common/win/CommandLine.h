// A command line split into its words the way the system splits a program's
// own: quotes group, the program's path is the first word.
#pragma once

#include <string>
#include <vector>

namespace lyr::win {

// Empty for no command line, or one the system cannot split.
std::vector<std::wstring> commandLineWords(const wchar_t* commandLine);

} // namespace lyr::win
