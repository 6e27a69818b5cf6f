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
        if (!part.empty() && onlyDotsAndSpaces(part))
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
