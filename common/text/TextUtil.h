// Text helpers shared by the whole runtime. Stateless; every function is
// linear in the length of its input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lyr {

class TextUtil {
  public:
    TextUtil() = delete;

    // Base-10 conversion with the rules of wcstol: leading white space
    // (space, tab, line feed, vertical tab, form feed, carriage return) is
    // skipped, one optional sign is accepted, ASCII digits are taken up to the
    // first other character and the rest is ignored. Text without digits gives
    // 0; values outside the int32 range clamp to its bounds.
    static std::int32_t toInt(std::wstring_view text);

    // "%d".
    static std::wstring intToText(std::int32_t value);

    // Replaces every occurrence of `find`, scanning left to right; occurrences
    // never overlap and a replacement is never rescanned. An empty `find`
    // leaves the target unchanged.
    static void replaceAll(std::wstring& target, std::wstring_view find,
                           std::wstring_view replacement);

    // Appends the pieces between separators to `out`, empty pieces included.
    // An empty separator appends the whole text as one piece. True when more
    // than one piece was appended.
    static bool split(std::wstring_view text, std::wstring_view separator,
                      std::vector<std::wstring>& out);

    static std::wstring join(const std::vector<std::wstring>& pieces, std::wstring_view separator);

    // NUL-terminated UTF-8 to wide text; ill-formed sequences become U+FFFD.
    // On success `out` is replaced and true returned; a null pointer fails and
    // leaves `out` unchanged.
    static bool utf8ToWide(const char* utf8, std::wstring& out);
};

} // namespace lyr
