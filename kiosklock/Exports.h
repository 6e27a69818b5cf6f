// Declarations of the library's exports, made from the entry-point table so
// that a definition with another signature does not compile.
#pragma once

#include "kiosklock/EntryPoints.h"

#include <windows.h>

#define KIOSKLOCK_DECLARE(name, parameters, arguments)                                             \
    extern "C" __declspec(dllexport) int WINAPI name parameters;
KIOSKLOCK_ENTRY_POINTS(KIOSKLOCK_DECLARE)
#undef KIOSKLOCK_DECLARE
