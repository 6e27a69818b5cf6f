/*
 * Checks, case by case, how parseScreensaverSwitches turns a screensaver program's arguments into
 * a mode and a window number.
 */
#include "modules/screensaver/ScreensaverSwitches.h"

#include <gtest/gtest.h>

namespace lyr::modules {
namespace {

using Mode = ScreensaverSwitches::Mode;

// A switch may start with '/' or '-' in either case, and its number follows after ':' or as the
// next argument. A missing, non-numeric or overflowing number gives 0; no arguments, or anything
// unrecognised such as "/save", runs like /s.
TEST(ScreensaverSwitches, TheUsualSpellings) {
    struct Case {
        std::vector<std::wstring> arguments;
        Mode mode;
        std::uint64_t window;
    };
    const Case cases[] = {
        {{}, Mode::Run, 0},
        {{L"/s"}, Mode::Run, 0},
        {{L"/S"}, Mode::Run, 0},
        {{L"-s"}, Mode::Run, 0},
        {{L"/p", L"123"}, Mode::Preview, 123},
        {{L"/P", L"4567"}, Mode::Preview, 4567},
        {{L"/p:123"}, Mode::Preview, 123},
        {{L"-P:77"}, Mode::Preview, 77},
        {{L"/p"}, Mode::Preview, 0},
        {{L"/p", L"12x"}, Mode::Preview, 0},
        {{L"/p", L"99999999999999999999"}, Mode::Preview, 0},
        {{L"/c"}, Mode::Configure, 0},
        {{L"/C:5555"}, Mode::Configure, 5555},
        {{L"/c", L"42"}, Mode::Configure, 42},
        {{L"/x"}, Mode::Run, 0},
        {{L"/save"}, Mode::Run, 0},
        {{L"p"}, Mode::Run, 0},
        {{L"/"}, Mode::Run, 0},
        {{L"some file.txt"}, Mode::Run, 0},
    };
    for (const Case& c : cases) {
        const ScreensaverSwitches s = parseScreensaverSwitches(c.arguments);
        // Only the first argument is printed with a failure, each wide character narrowed to one
        // char.
        const std::wstring shown = c.arguments.empty() ? L"(none)" : c.arguments[0];
        EXPECT_EQ(s.mode, c.mode) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(s.window, c.window) << std::string(shown.begin(), shown.end());
    }
}

} // namespace
} // namespace lyr::modules
