// The XML invocation request a Flash player builds for an external call:
//   <invoke name="NAME" returntype="xml"><arguments><string>A</string>...</arguments></invoke>
// Texts are XML-escaped as the player does it: & < > " ' become &amp; &lt;
// &gt; &quot; &apos;.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lyr::flash {

std::wstring buildInvokeRequest(std::wstring_view name, const std::vector<std::wstring>& args);
// The name attribute of a request (the text between its first two double
// quotes), unescaped; empty when there is none.
std::wstring invokeRequestName(std::wstring_view request);

} // namespace lyr::flash
