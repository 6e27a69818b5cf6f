// The fixed debugging lines of the forms, written to the system debugger.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace lyr::forms {

// One complete line; `line` ends in "\n".
inline void debugTrace(std::string_view line) {
    OutputDebugStringA(std::string(line).c_str());
}

// `prefix` followed by " <id>\n", as in "setfocus main form 3\n".
inline void debugTrace(std::string_view prefix, int id) {
    std::string line(prefix);
    line.append(" ").append(std::to_string(id)).append("\n");
    OutputDebugStringA(line.c_str());
}

} // namespace lyr::forms
