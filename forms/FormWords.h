// The words a form trades with the movie and the player: drop modes, window
// states and scale modes.
#pragma once

#include "forms/FormFlags.h"

#include <cstdint>
#include <string_view>

namespace lyr::forms {

// "send" 0, "drag" 1, "ignore" 2; -1 for any other word.
int dropModeOf(std::wstring_view word);

// "max", "min" or "nor" for a window of these styles (the system's bits, see
// FormStyle.h); maximised wins when both are set.
std::wstring_view windowStateWord(std::uint32_t style);

// The player's scale mode for the form's flags: "NoScale" unless the movie
// scales, then "ShowAll" when it keeps its aspect and "ExactFit" when not.
// A fixed movie area never scales a movie loaded from a file.
std::wstring_view scaleWord(FormFlags flags);
std::wstring_view fileMovieScaleWord(FormFlags flags);

} // namespace lyr::forms
