// Where the Library module writes a file, decided without touching the disk.
#pragma once

#include <string>
#include <string_view>

namespace lyr::modules {

// True when a file name, put after a folder, stays inside that folder: not
// empty, not rooted ("\x", "/x"), no drive or stream (no colon anywhere), no
// part that the system would read as the folder itself or its parent (".",
// "..", or dots and spaces only, which it trims to those), and no part that
// names a device ("CON", "nul.txt", "COM1.log" in any case: the system opens
// the device, wherever the folder is).
bool staysInFolder(std::wstring_view name);

// The folder with a backslash appended unless it already ends in one.
std::wstring folderPrefix(std::wstring_view folder);

} // namespace lyr::modules
