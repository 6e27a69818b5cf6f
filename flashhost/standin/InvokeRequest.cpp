#include "flashhost/standin/InvokeRequest.h"

#include "common/text/Xml.h"

namespace lyr::flash {

std::wstring buildInvokeRequest(std::wstring_view name, const std::vector<std::wstring>& args) {
    std::wstring request =
        L"<invoke name=\"" + text::xmlEscape(name) + L"\" returntype=\"xml\"><arguments>";
    for (const std::wstring& arg : args)
        request += L"<string>" + text::xmlEscape(arg) + L"</string>";
    request += L"</arguments></invoke>";
    return request;
}

std::wstring invokeRequestName(std::wstring_view request) {
    std::size_t open = request.find(L'"');
    if (open == std::wstring_view::npos)
        return {};
    std::size_t close = request.find(L'"', open + 1);
    if (close == std::wstring_view::npos)
        return {};
    std::wstring_view escaped = request.substr(open + 1, close - open - 1);
    static const struct {
        std::wstring_view entity;
        wchar_t c;
    } entities[] = {
        {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}, {L"&amp;", L'&'}};
    std::wstring name;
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
