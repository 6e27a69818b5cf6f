/*
 * Turns a working-folder URL into a path under the working folder. localPathForUrl checks the host
 * and the slash after it, and decodeUrlPath cuts the query and fragment and percent-decodes as
 * UTF-8. safeRelativePath then checks each segment and rejoins them with backslashes. Any failing
 * step yields nothing, so checks always see decoded text.
 */
#include "forms/ResourcePath.h"

#include "common/text/Utf.h"

#include <algorithm>
#include <array>

namespace lyr::forms {
namespace {

bool isSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

bool forbiddenCharacter(wchar_t c) {
    // Below 0x20 covers every control character, and the colon refuses drive letters and stream
    // names alike.
    return c < 0x20 || c == 0x7F || c == L':' || c == L'<' || c == L'>' || c == L'"' || c == L'|' ||
           c == L'?' || c == L'*';
}

wchar_t upper(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool equalsUpper(std::wstring_view text, std::wstring_view upperWord) {
    if (text.size() != upperWord.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != upperWord[i])
            return false;
    return true;
}

// Windows opens a device for these names whatever extension follows and
// whatever trailing dots or spaces the base carries.
bool reservedDeviceName(std::wstring_view segment) {
    // The base is the text before the first dot: "nul .txt" gives "nul ", then "nul", a device
    // name.
    std::wstring_view base = segment.substr(0, segment.find(L'.'));
    while (!base.empty() && (base.back() == L' ' || base.back() == L'.'))
        base.remove_suffix(1);
    static constexpr std::array<std::wstring_view, 6> kWords = {L"CON", L"PRN",    L"AUX",
                                                                L"NUL", L"CONIN$", L"CONOUT$"};
    for (std::wstring_view word : kWords)
        if (equalsUpper(base, word))
            return true;
    // Exactly four characters: COM1 and LPT9 match, COM10 does not.
    if (base.size() == 4 &&
        (equalsUpper(base.substr(0, 3), L"COM") || equalsUpper(base.substr(0, 3), L"LPT"))) {
        const wchar_t d = base[3];
        // Superscript digits one to three count as well.
        return (d >= L'0' && d <= L'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Only dots and spaces: ".", "..", "..." and the like, which Windows may fold
// into a parent reference.
bool dotsAndSpaces(std::wstring_view segment) {
    for (wchar_t c : segment)
        if (c != L'.' && c != L' ')
            return false;
    return true;
}

} // namespace

bool isWorkingFolderUrl(std::wstring_view url) {
    constexpr std::wstring_view host =
        kWorkingFolderUrlPrefix.substr(0, kWorkingFolderUrlPrefix.size() - 1); // without its "/"
    if (url.size() < host.size())
        return false;
    for (size_t i = 0; i < host.size(); ++i)
        if (upper(url[i]) != upper(host[i]))
            return false;
    if (url.size() == host.size())
        return true;
    // The host ends here, or this is another host ("http://workdirs/").
    const wchar_t next = url[host.size()];
    return next == L'/' || next == L'\\' || next == L'?' || next == L'#' || next == L':';
}

std::optional<std::wstring> decodeUrlPath(std::wstring_view rest) {
    // The cut happens before decoding, so an encoded "%3F" stays in the path as a "?", which
    // safeRelativePath then refuses.
    rest = rest.substr(0, rest.find_first_of(L"?#"));
    std::string bytes;
    bytes.reserve(rest.size());
    for (size_t i = 0; i < rest.size();) {
        if (rest[i] != L'%') {
            // A run of plain characters at once, so a surrogate pair stays whole.
            const size_t end = std::min(rest.find(L'%', i), rest.size());
            bytes += text::wideToUtf8(rest.substr(i, end - i));
            i = end;
            continue;
        }
        // Both hex digits must lie inside the text: a trailing "%4" has i + 2 equal to the size
        // and fails.
        if (i + 2 >= rest.size() || hexDigit(rest[i + 1]) < 0 || hexDigit(rest[i + 2]) < 0)
            return std::nullopt;
        // Bytes are collected raw and validated together, so "%C3%A9" decodes as one character
        // while a lone "%C3" fails the strict conversion.
        bytes.push_back(static_cast<char>(hexDigit(rest[i + 1]) * 16 + hexDigit(rest[i + 2])));
        i += 3;
    }
    return text::utf8ToWideStrict(bytes);
}

std::optional<std::wstring> safeRelativePath(std::wstring_view rest) {
    if (rest.empty())
        return std::nullopt;
    std::wstring out;
    out.reserve(rest.size());
    size_t from = 0;
    for (;;) {
        size_t end = from;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        // Each segment is checked before it is appended, so one bad segment refuses the whole
        // path; "a/../b" fails at "..".
        const std::wstring_view segment = rest.substr(from, end - from);
        // Empty segments cover a leading separator, "//" and a trailing one.
        if (segment.empty() || dotsAndSpaces(segment) || reservedDeviceName(segment))
            return std::nullopt;
        for (wchar_t c : segment)
            if (forbiddenCharacter(c))
                return std::nullopt;
        if (!out.empty())
            out.push_back(L'\\');
        out.append(segment);
        if (end == rest.size())
            break;
        // Steps over one separator; a second in a row gives an empty segment, which is refused
        // above.
        from = end + 1;
    }
    return out;
}

std::optional<std::wstring> localPathForUrl(std::wstring_view url,
                                            std::wstring_view workingFolder) {
    // The URL must go on past the prefix, and the character after the host must be "/", not the
    // "?", "#" or ":" that isWorkingFolderUrl also accepts.
    if (workingFolder.empty() || !isWorkingFolderUrl(url) ||
        url.size() <= kWorkingFolderUrlPrefix.size() ||
        (url[kWorkingFolderUrlPrefix.size() - 1] != L'/'))
        return std::nullopt;
    const auto decoded = decodeUrlPath(url.substr(kWorkingFolderUrlPrefix.size()));
    const auto relative = decoded ? safeRelativePath(*decoded) : std::nullopt;
    if (!relative)
        return std::nullopt;
    std::wstring path(workingFolder);
    // The folder is known to be non-empty here, so back() is defined; a backslash is added only
    // when the folder lacks one.
    if (path.back() != L'\\')
        path.push_back(L'\\');
    path.append(*relative);
    return path;
}

} // namespace lyr::forms
