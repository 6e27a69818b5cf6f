#include "flashhost/standin/InvokeRequest.h"

namespace lyr::flash {

std::wstring xmlEscape(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\'':
            out += L"&apos;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::wstring buildInvokeRequest(std::wstring_view name, const std::vector<std::wstring>& args) {
    std::wstring request =
        L"<invoke name=\"" + xmlEscape(name) + L"\" returntype=\"xml\"><arguments>";
    for (const std::wstring& arg : args)
        request += L"<string>" + xmlEscape(arg) + L"</string>";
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
