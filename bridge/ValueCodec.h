// Encodings of module results for the movie: strings in double quotes, lists
// in square brackets, a double quote inside a string written as "@q@".
#pragma once

#include <string>
#include <string_view>

namespace lyr {

class ValueCodec {
  public:
    ValueCodec() = delete;

    // Without one pair of surrounding double quotes; other texts unchanged.
    // A text of a single double quote counts as a pair and gives "".
    static std::wstring stripQuotes(std::wstring_view text);

    // For a quoted text, every double quote (the outer ones included) becomes
    // "@q@"; other texts unchanged.
    static std::wstring quoteForMovie(std::wstring_view text);

    // "[]" for an empty list; otherwise the list (without surrounding quotes)
    // split at the separator, each piece quoted, joined with ",", in brackets.
    static std::wstring listToArrayText(std::wstring_view list, std::wstring_view separator);

    // As listToArrayText, but quotes around the whole list are kept: they
    // belong to its first and last pieces (and become "@q@" there).
    static std::wstring piecesToArrayText(std::wstring_view list, std::wstring_view separator);
};

} // namespace lyr
