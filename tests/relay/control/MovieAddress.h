// What the relay's browser side is told about a movie: the address the
// player loads it from (a movie path becomes its file: URL, so the bridge
// library finds its folder in its own URL as it would in the real player)
// and the player's settings that go with it.
#pragma once

#include <string>

namespace lyr::relay {

struct MovieAddress {
    std::wstring url;
    std::wstring base; // empty: the movie's own folder
};

// `movie` is the Movie property; a movie given as bytes is named in `base`.
MovieAddress movieAddress(const std::wstring& movie, const std::wstring& base, bool fromBytes);

struct MovieSettings {
    long width = 0, height = 0;
    std::wstring scale;        // the Scale property's word
    long backgroundColor = -1; // 0xRRGGBB, negative for the movie's own
    std::wstring base;         // a URL, or empty
    std::wstring flashVars;
};

// The settings as the JSON object the browser side hands to the player.
std::wstring movieConfig(const MovieSettings& settings);

} // namespace lyr::relay
