#include "modules/library/LibraryPath.h"

namespace lyr::modules {
namespace {

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The system trims trailing dots and spaces of a path part, so "..", "..."
// and ". ." all name the parent or the folder itself.
bool onlyDotsAndSpaces(std::wstring_view part) {
    for (wchar_t c : part)
        if (c != L'.' && c != L' ')
            return false;
    return true;
}

wchar_t upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool equalsUpper(std::wstring_view text, std::wstring_view upperText) {
    if (text.size() != upperText.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (upper(text[i]) != upperText[i])
            return false;
    return true;
}

// The system takes a part as a device by what comes before its first dot,
// trailing spaces trimmed: "con", "NUL.txt" and "Com1 .log" all are.
bool namesDevice(std::wstring_view part) {
    std::wstring_view base = part.substr(0, part.find(L'.'));
    while (!base.empty() && base.back() == L' ')
        base.remove_suffix(1);
    for (std::wstring_view device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (equalsUpper(base, device))
            return true;
    if (base.size() != 4 ||
        !(equalsUpper(base.substr(0, 3), L"COM") || equalsUpper(base.substr(0, 3), L"LPT")))
        return false;
    // Digits 0 to 9, and the superscripts one to three, which newer systems
    // read as digits there.
    const wchar_t n = base[3];
    return (n >= L'0' && n <= L'9') || n == L'\u00b9' || n == L'\u00b2' || n == L'\u00b3';
}

} // namespace

bool staysInFolder(std::wstring_view name) {
    if (name.empty() || isSeparator(name.front()))
        return false;
    if (name.find(L':') != std::wstring_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        const std::wstring_view part = name.substr(start, end - start);
        if (!part.empty() && (onlyDotsAndSpaces(part) || namesDevice(part)))
            return false;
        start = end + 1;
    }
    return true;
}

std::wstring folderPrefix(std::wstring_view folder) {
    std::wstring out(folder);
    if (out.empty() || out.back() != L'\\')
        out += L'\\';
    return out;
}

} // namespace lyr::modules
