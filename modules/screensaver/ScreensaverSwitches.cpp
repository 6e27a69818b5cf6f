/*
 * Turns the arguments a screensaver is started with into a mode and a window number. Only the
 * first argument is read as a switch, and its window comes from the text after the letter or else
 * from the second argument. Anything not recognised leaves the default Run mode with window 0.
 */
#include "modules/screensaver/ScreensaverSwitches.h"

#include <cwctype>

namespace lyr::modules {
namespace {

// Decimal digits only; nothing (0) for anything else or an overflow.
std::uint64_t windowNumber(std::wstring_view text) {
    while (!text.empty() && (text.front() == L':' || text.front() == L' '))
        text.remove_prefix(1);
    // Nineteen decimal digits always fit in 64 bits, so the loop below cannot overflow; a
    // twentieth digit is refused outright.
    if (text.empty() || text.size() > 19)
        return 0;
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value;
}

} // namespace

ScreensaverSwitches parseScreensaverSwitches(const std::vector<std::wstring>& arguments) {
    ScreensaverSwitches result;
    if (arguments.empty())
        return result;
    const std::wstring& first = arguments[0];
    if (first.size() < 2 || (first[0] != L'/' && first[0] != L'-'))
        return result;
    const wchar_t letter = static_cast<wchar_t>(std::towlower(first[1]));
    const std::wstring_view rest = std::wstring_view(first).substr(2);
    // Only the bare letter or the letter followed by ':' counts. "/p:123" gives a rest of ":123",
    // while "/s" reaches the switch with an empty rest and falls to the default.
    if (!rest.empty() && rest.front() != L':')
        return result; // "/save" and the like are not switches of ours
    switch (letter) {
    case L'p': {
        const std::uint64_t window = !rest.empty()          ? windowNumber(rest)
                                     : arguments.size() > 1 ? windowNumber(arguments[1])
                                                            : 0;
        // A preview without a window to play in has nothing to show.
        result.mode = ScreensaverSwitches::Mode::Preview;
        result.window = window;
        break;
    }
    case L'c':
        result.mode = ScreensaverSwitches::Mode::Configure;
        result.window = !rest.empty()          ? windowNumber(rest)
                        : arguments.size() > 1 ? windowNumber(arguments[1])
                                               : 0;
        break;
    default:
        break;
    }
    return result;
}

} // namespace lyr::modules
