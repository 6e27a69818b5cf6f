/*
 * Builds the XML invoke request sent for an external call, and reads the name attribute back out
 * of such a request by undoing the five entities.
 */
#include "flashhost/standin/InvokeRequest.h"

#include "common/text/Xml.h"

namespace lyr::flash {

std::wstring buildInvokeRequest(std::wstring_view name, std::span<const std::wstring> args) {
    constexpr std::wstring_view head = L"<invoke name=\"", type = L"\" returntype=\"xml\">",
                                open = L"<arguments>", close = L"</arguments></invoke>",
                                stringOpen = L"<string>", stringClose = L"</string>";
    // One buffer, sized for texts that need no escaping.
    std::size_t size = head.size() + name.size() + type.size() + open.size() + close.size();
    for (const std::wstring& arg : args)
        size += stringOpen.size() + arg.size() + stringClose.size();
    std::wstring request;
    // The reservation is a lower bound that escaping can exceed: a&b becomes a&amp;b, four
    // characters longer.
    request.reserve(size);
    request.append(head);
    text::appendXmlEscaped(request, name);
    request.append(type).append(open);
    for (const std::wstring& arg : args) {
        request.append(stringOpen);
        text::appendXmlEscaped(request, arg);
        request.append(stringClose);
    }
    request.append(close);
    return request;
}

std::wstring invokeRequestName(std::wstring_view request) {
    std::size_t open = request.find(L'"');
    if (open == std::wstring_view::npos)
        return {};
    std::size_t close = request.find(L'"', open + 1);
    if (close == std::wstring_view::npos)
        return {};
    // Only the text between the first two quotes is taken, so the name can hold no raw quote.
    std::wstring_view escaped = request.substr(open + 1, close - open - 1);
    static const struct {
        std::wstring_view entity;
        wchar_t c;
    } entities[] = {
        {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}, {L"&amp;", L'&'}};
    std::wstring name;
    // Decoding is one left-to-right pass, so decoded text is never decoded again: &amp;lt; yields
    // &lt;, not <. An ampersand that starts no known entity is copied as it stands.
    for (std::size_t i = 0; i < escaped.size();) {
        bool replaced = false;
        for (const auto& e : entities) {
            if (escaped.substr(i, e.entity.size()) == e.entity) {
                name += e.c;
                i += e.entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            name += escaped[i++];
    }
    return name;
}

} // namespace lyr::flash
