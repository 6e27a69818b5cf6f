#include "tests/relay/control/MovieAddress.h"

#include <cstdio>

namespace lyr::relay {
namespace {

// A "://" anywhere in the text counts as a scheme.
bool hasScheme(const std::wstring& text) {
    return text.find(L"://") != std::wstring::npos;
}

// "C:\a b\x.swf" as "file:///C:/a b/x.swf"; the browser escapes the rest.
std::wstring fileUrl(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return L"file:///" + path;
}

std::wstring folderUrl(const std::wstring& folder) {
    std::wstring url = hasScheme(folder) ? folder : fileUrl(folder);
    if (url.empty() || url.back() != L'/')
        url += L'/';
    return url;
}

std::wstring jsonText(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c < 0x20) {
            wchar_t escaped[8];
            std::swprintf(escaped, 8, L"\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

// The player's scale words in the web player's spelling.
std::wstring scaleWord(const std::wstring& scale) {
    for (const wchar_t* word : {L"ShowAll", L"NoScale", L"ExactFit", L"NoBorder"}) {
        std::wstring w = word;
        if (scale == w) {
            // The first letter is lowercased, so ExactFit becomes exactFit. Any other word returns
            // empty, and no scale key is written.
            w[0] = wchar_t(w[0] - L'A' + L'a');
            return w;
        }
    }
    return {};
}

} // namespace

MovieAddress movieAddress(const std::wstring& movie, const std::wstring& base, bool fromBytes) {
    MovieAddress address;
    if (!base.empty())
        address.base = folderUrl(base);
    if (fromBytes)
        address.url = (address.base.empty() ? L"file:///" : address.base) + L"movie.swf";
    else
        address.url = hasScheme(movie) ? movie : fileUrl(movie);
    return address;
}

std::wstring movieConfig(const MovieSettings& s) {
    std::wstring json =
        L"{\"width\":" + std::to_wstring(s.width) + L",\"height\":" + std::to_wstring(s.height);
    if (const std::wstring scale = scaleWord(s.scale); !scale.empty())
        json += L",\"scale\":" + jsonText(scale);
    if (s.backgroundColor >= 0) {
        wchar_t colour[8];
        // Only the low 24 bits are written, as six lowercase hex digits: 0x336699 gives #336699.
        std::swprintf(colour, 8, L"#%06lx", s.backgroundColor & 0xFFFFFF);
        json += L",\"backgroundColor\":" + jsonText(colour);
    }
    if (!s.base.empty())
        json += L",\"base\":" + jsonText(s.base);
    if (!s.flashVars.empty())
        json += L",\"parameters\":" + jsonText(s.flashVars);
    return json + L"}";
}

} // namespace lyr::relay
