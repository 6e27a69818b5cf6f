// XML escaping of text placed inside an element or an attribute, as the player
// escapes the texts of its own invocation requests.
#pragma once

#include <string>
#include <string_view>

namespace lyr::text {

// & < > " ' become &amp; &lt; &gt; &quot; &apos;; everything else is kept.
std::wstring xmlEscape(std::wstring_view text);
// The same, appended to `out`.
void appendXmlEscaped(std::wstring& out, std::wstring_view text);

} // namespace lyr::text
