// Any URL a movie may request: it names no local file unless it is a
// working-folder request, and then a file strictly inside the working folder.
// The first byte picks whether the input follows the working-folder prefix
// or stands alone, so both kinds are explored.
#include "forms/ResourcePath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::wstring url;
    if (data[0] & 1)
        url = lyr::forms::kWorkingFolderUrlPrefix;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        url.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));

    const std::wstring folder = L"C:\\work";
    const auto path = lyr::forms::localPathForUrl(url, folder);
    if (!path)
        return 0;
    if (!lyr::forms::isWorkingFolderUrl(url))
        std::abort();
    const std::wstring inside = folder + L"\\";
    if (path->compare(0, inside.size(), inside) != 0)
        std::abort();
    const std::wstring rest = path->substr(inside.size());
    // No parent step, no second root, no drive or stream, no empty segment.
    if (rest.empty() || rest.find(L':') != std::wstring::npos ||
        rest.find(L'/') != std::wstring::npos || rest.find(L"\\\\") != std::wstring::npos ||
        rest.front() == L'\\' || rest.back() == L'\\')
        std::abort();
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = rest.find(L'\\', from);
        const std::wstring segment = rest.substr(from, end - from);
        if (segment.find_first_not_of(L". ") == std::wstring::npos)
            std::abort();
        if (end == std::wstring::npos)
            break;
        from = end + 1;
    }
    return 0;
}
