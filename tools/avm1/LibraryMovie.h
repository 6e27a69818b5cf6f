// The movie around the bridge library: FWS version 8, a 550 by 400 stage at
// 12 frames per second, script limits of 2000 levels and 65535 seconds, a
// white background, a placeholder shape at depth 1 and the compiled library
// as the one frame action. The form id marker must occur exactly once in the
// file, in the constant pool: a form overwrites its first occurrence.
//
// The frame also carries a script for the stand-in player (a private tag
// real players skip): the start-up handshake and the loading of the author's
// movie that the library performs on Windows, with the form id read from the
// marker's constant-pool entry.
#pragma once

#include "tools/avm1/Diagnostic.h"

#include <string>
#include <string_view>
#include <variant>

namespace lyr::avm1 {

inline constexpr std::string_view kFormIdMarker = "!}id}!";

std::variant<std::string, Diagnostic> buildLibraryMovie(std::string_view source);

// The same frame around any program, without the marker rule and the
// stand-in's script: test movies that load the library and drive it.
std::variant<std::string, Diagnostic> buildPlainMovie(std::string_view source);

} // namespace lyr::avm1
