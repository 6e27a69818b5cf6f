// Text conversions of the portable core. The system's texts are std::wstring
// (UTF-16 on Windows, UTF-32 natively); every conversion lives here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyr::text {

// UTF-8 to wide text. Ill-formed sequences become U+FFFD, as the Windows
// conversion without flags does; the result is empty only for empty input.
std::wstring utf8ToWide(std::string_view utf8);

// Strict form: nothing when the bytes are not well-formed UTF-8.
std::optional<std::wstring> utf8ToWideStrict(std::string_view utf8);

std::string wideToUtf8(std::wstring_view wide);

// UTF-16 code units of a wide text, and back (surrogate pairs on UTF-32 hosts).
std::u16string wideToUtf16(std::wstring_view wide);
std::wstring utf16ToWide(std::u16string_view utf16);

// Every byte becomes the character of the same code (0 to 255).
std::wstring bytesToWide(std::string_view bytes);

} // namespace lyr::text
