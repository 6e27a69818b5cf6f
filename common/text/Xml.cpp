/*
 * Escapes the five XML special characters in one scan, copying unescaped runs in bulk. xmlEscape
 * fills a fresh string reserved at the input's length.
 */
#include "common/text/Xml.h"

namespace lyr::text {

void appendXmlEscaped(std::wstring& out, std::wstring_view text) {
    // Runs of plain characters go in at once; most texts have no special one.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::wstring_view entity;
        switch (text[i]) {
        case L'&':
            entity = L"&amp;";
            break;
        case L'<':
            entity = L"&lt;";
            break;
        case L'>':
            entity = L"&gt;";
            break;
        case L'"':
            entity = L"&quot;";
            break;
        case L'\'':
            entity = L"&apos;";
            break;
        default:
            continue;
        }
        out.append(text.substr(plain, i - plain)).append(entity);
        // plain marks where the pending unescaped run starts. For "a<b" the loop appends "a&lt;",
        // and the final append adds "b".
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

std::wstring xmlEscape(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    appendXmlEscaped(out, text);
    return out;
}

} // namespace lyr::text
