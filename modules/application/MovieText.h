// How values of the environment and of the project are written for the movie.
#pragma once

#include <string>
#include <string_view>

namespace lyr::modules {

inline constexpr std::wstring_view kNotFoundMarker = L"lyr_notfound";

// A looked-up protected value: the quoted not-found marker for the marker
// itself, else the value through quoteForMovie, in double quotes.
std::wstring protectedValueForMovie(std::wstring_view value);

// An environment value in double quotes with every backslash doubled; the
// empty text for an unset or empty variable.
std::wstring environmentTextForMovie(std::wstring_view value);

// The part after the last backslash, or the whole text.
std::wstring fileNameOfPath(std::wstring_view path);

} // namespace lyr::modules
