// Prints a text on one page: on the default printer, or on the one the user
// picks in the print dialog.
#pragma once

#include <windows.h>

#include <string>

namespace lyr::modules {

// Lines are cut at every carriage return (line feeds are drawn as they are);
// line i goes one line height times (i + 1) below the page origin. The
// document is named after `documentName`. False when nothing was printed
// (dialog cancelled, no printer, document refused).
bool printText(const std::wstring& text, bool showDialog, HWND owner, HINSTANCE instance,
               const std::wstring& documentName);

} // namespace lyr::modules
