/*
 * Converts executable options to and from the resource's key=value text. Writing emits the header
 * comment, one player line, then one extension line per name in list order. Reading accepts LF or
 * CRLF line ends, skips blank lines and lines starting with '#', and gives nothing for the whole
 * text on the first unknown key, unknown player word, unconvertible value or non-plain extension
 * name. A repeated player line keeps the last value, while extension lines append in the order
 * read.
 */
#include "payload/ExecutableOptions.h"

#include "common/text/Utf.h"

#include <algorithm>

namespace lyr::payload {
namespace {

constexpr std::string_view kHeader = "# lyr executable options\n";
constexpr std::string_view kPlayerKey = "player";
constexpr std::string_view kExtensionKey = "extension";

} // namespace

std::string_view playerSourceName(PlayerSource source) {
    return source == PlayerSource::RegisteredOnly ? "registeredOnly" : "besideThenRegistered";
}

// Each enumerator is compared by its own name, so this stays the inverse of playerSourceName; any
// other word, including one cased differently, gives nothing.
std::optional<PlayerSource> playerSourceFromName(std::string_view name) {
    for (PlayerSource source : {PlayerSource::BesideThenRegistered, PlayerSource::RegisteredOnly})
        if (name == playerSourceName(source))
            return source;
    return std::nullopt;
}

// Example: L".." and L" . " fail the first test because every character is a dot or a space, while
// L"a.lyd" passes. Only characters below 0x20, DEL and the nine listed ones are refused, so a name
// may still end in a dot or a space.
bool isPlainFileName(std::wstring_view name) {
    if (name.empty() || name.find_first_not_of(L". ") == std::wstring_view::npos)
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7F ||
            std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos)
            return false;
    return true;
}

std::string writeExecutableOptions(const ExecutableOptions& options) {
    std::string text(kHeader);
    text.append(kPlayerKey).append("=").append(playerSourceName(options.player)).append("\n");
    for (const std::wstring& name : options.extensionsBeside)
        text.append(kExtensionKey).append("=").append(text::wideToUtf8(name)).append("\n");
    return text;
}

std::optional<ExecutableOptions> readExecutableOptions(std::string_view text) {
    ExecutableOptions options;
    while (!text.empty()) {
        // find gives npos when no newline is left, and min turns that into the text's size, so the
        // last line needs no trailing newline; the min in remove_prefix keeps it from stepping
        // past the end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first '=' splits the line, so a value may itself contain '='; nothing is
        // trimmed, so "player = x" has the key "player " and is rejected.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == kPlayerKey) {
            const auto source = playerSourceFromName(value);
            if (!source)
                return std::nullopt;
            options.player = *source;
        } else if (key == kExtensionKey) {
            auto name = text::utf8ToWideStrict(value);
            if (!name || !isPlainFileName(*name))
                return std::nullopt;
            options.extensionsBeside.push_back(std::move(*name));
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace lyr::payload
