/*
 * Derives the texts that carry a form's id: the two workspace file names, the FlashVars text for
 * newer movies, and a patched copy of the bridge movie bytes. The id is written with at least six
 * digits in both the FlashVars text and the bridge movie.
 */
#include "forms/BridgeMovie.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>

namespace lyr::forms {
namespace {

// For form id 11 this gives "~swd12.dat".
std::wstring numbered(int formId, const wchar_t* extension) {
    // The number is the id plus one, computed wide so the largest id does not overflow.
    return L"~swd" + std::to_wstring(static_cast<long long>(formId) + 1) + extension;
}

} // namespace

std::wstring bridgedMovieFileName(int formId) {
    return numbered(formId, L".dat");
}

std::wstring bridgeMovieFileName(int formId) {
    return numbered(formId, L".swf");
}

std::wstring formIdFlashVars(int formId) {
    wchar_t digits[16] = {};
    // "%.6d" pads to at least six digits: 12 gives "000012", -5 gives "-000005"; 16 characters
    // hold any int.
    std::swprintf(digits, std::size(digits), L"%.6d", formId);
    return std::wstring(kFormIdFlashVar) + L"=" + digits;
}

std::optional<std::vector<std::uint8_t>> prepareBridgeMovie(std::span<const std::uint8_t> bridge,
                                                            int formId) {
    // The offset of the marker's first occurrence in the unpatched bridge, or the bridge's size
    // when it is absent.
    const auto find = [&](std::string_view marker) {
        const auto at = std::search(
            bridge.begin(), bridge.end(), marker.begin(), marker.end(),
            [](std::uint8_t byte, char m) { return byte == static_cast<std::uint8_t>(m); });
        return at - bridge.begin();
    };
    const auto id = find(kFormIdMarker);
    if (id == std::ssize(bridge))
        return std::nullopt;
    char digits[16] = {};
    std::snprintf(digits, sizeof digits, "%.6d", formId);
    std::vector<std::uint8_t> out(bridge.begin(), bridge.end());
    // Only six characters are copied, so the file length never changes; id 1234567 writes
    // "123456".
    std::copy_n(digits, kFormIdMarker.size(), out.begin() + id);
    // The platform marker is optional; its text has the same six bytes as the marker.
    if (const auto platform = find(kPlatformMarker); platform != std::ssize(bridge))
        std::copy(kPlatform.begin(), kPlatform.end(), out.begin() + platform);
    return out;
}

} // namespace lyr::forms
