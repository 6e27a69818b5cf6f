// The process facts the Application module hands to the movie.
#pragma once

#include "modules/application/MovieText.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace lyr::modules {

// Argument `index` of the command line as the system splits it; empty for
// index 0 (the program itself), negative indexes and indexes past the end.
std::wstring commandLineArgument(const wchar_t* commandLine, std::int32_t index);

// The variable's value written for the movie (environmentTextForMovie).
std::wstring environmentValueForMovie(const std::wstring& name);

// The running executable's file name, and its full path (file name
// included); empty when the system cannot tell.
std::wstring executableFileName();
std::wstring executablePath(HINSTANCE instance);

} // namespace lyr::modules
