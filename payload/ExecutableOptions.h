// What the projector executable itself asks for beyond its payload, carried
// as a resource of the executable (RCDATA IDR_EXECUTABLE_OPTIONS) that
// lyrpack writes: where the player control may come from, and which
// extension files beside the executable the author ships. A side file cannot
// carry them; the runtime as built carries the defaults.
//
// The resource is UTF-8 text, one "key=value" a line, "#" starting a comment:
//
//   # lyr executable options
//   player=registeredOnly
//   extension=helper.lyd
//   extension=reports.lyd
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::payload {

enum class PlayerSource {
    BesideThenRegistered, // the control file beside the executable, else the registered control
    RegisteredOnly,       // the registered control; a file beside the executable is never loaded
};

struct ExecutableOptions {
    PlayerSource player = PlayerSource::BesideThenRegistered;
    // Plain file names in the executable's folder, loaded in this order.
    std::vector<std::wstring> extensionsBeside;
    bool operator==(const ExecutableOptions&) const = default;
};

// "besideThenRegistered" / "registeredOnly", the words of the resource and
// of the project file.
std::string_view playerSourceName(PlayerSource source);
std::optional<PlayerSource> playerSourceFromName(std::string_view name);

// A name that stays in the folder it is looked up in: no separator, colon,
// wildcard or control character, not made only of dots and spaces.
bool isPlainFileName(std::wstring_view name);

std::string writeExecutableOptions(const ExecutableOptions& options);
// Nothing for an unknown key, a bad value, or an extension name that is not
// a plain file name.
std::optional<ExecutableOptions> readExecutableOptions(std::string_view text);

} // namespace lyr::payload
