// The start-up password prompt: one attempt per start.
#pragma once

#include <windows.h>

#include <string>

namespace lyr::app {

// Shows dialog IDD_PASSWORD captioned with the title and compares what was typed with
// the expected password, exactly and case-sensitively. Cancel or closing the
// dialog fails silently; a wrong password says so once, then fails.
bool runPasswordPrompt(HINSTANCE instance, const std::wstring& title, const std::wstring& expected);

} // namespace lyr::app
