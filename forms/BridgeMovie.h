// Older movies (player version 8 and below) are not handed to the player
// directly: the movie is written to the workspace and a small bridge movie
// beside it, carrying the form's id, loads it and provides the command
// bridge. Both files are numbered with the form's id plus one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::forms {

// The movie version from which movies are loaded from memory.
inline constexpr int kFirstMemoryVersion = 9;
// Older movies are played as this version.
inline constexpr std::uint8_t kBridgedVersion = 8;

// The six bytes of the bridge movie that receive the form's id.
inline constexpr std::string_view kFormIdMarker = "!}id}!";
// The six bytes that receive the runtime's platform, which the library goes
// by instead of the player's own system text, and what is written there.
inline constexpr std::string_view kPlatformMarker = "!}os}!";
inline constexpr std::string_view kPlatform = "Win   ";

// Newer movies are handed to the player from memory, without the bridge
// movie; they learn their form's id from this FlashVars text, set before the
// movie loads: "lyr_formid=" and the id as the bridge movie carries it
// ("lyr_formid=000012"), read in ActionScript 3 as
// loaderInfo.parameters.lyr_formid.
inline constexpr std::wstring_view kFormIdFlashVar = L"lyr_formid";
std::wstring formIdFlashVars(int formId);

// "~swd<id+1>.dat" and "~swd<id+1>.swf".
std::wstring bridgedMovieFileName(int formId);
std::wstring bridgeMovieFileName(int formId);

// A copy of the bridge movie with the first id marker replaced by the first
// six characters of the id written with at least six digits ("000012"), and
// the first platform marker, where there is one, by the platform. Nothing
// when the id marker does not occur.
std::optional<std::vector<std::uint8_t>> prepareBridgeMovie(std::span<const std::uint8_t> bridge,
                                                            int formId);

} // namespace lyr::forms
