// The XML invocation request a Flash player builds for an external call:
//   <invoke name="NAME" returntype="xml"><arguments><string>A</string>...</arguments></invoke>
// Texts are XML-escaped as the player does it: & < > " ' become &amp; &lt;
// &gt; &quot; &apos;.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace lyr::flash {

std::wstring buildInvokeRequest(std::wstring_view name, std::span<const std::wstring> args);
inline std::wstring buildInvokeRequest(std::wstring_view name,
                                       std::initializer_list<std::wstring> args) {
    return buildInvokeRequest(name, std::span(args.begin(), args.size()));
}
// The name attribute of a request (the text between its first two double
// quotes), unescaped; empty when there is none.
std::wstring invokeRequestName(std::wstring_view request);

} // namespace lyr::flash
