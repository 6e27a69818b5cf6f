// The switches Windows starts a screensaver program with:
//   /s             run full screen (also no switch, or one not known here)
//   /p <window>    run as a preview inside that window ("/p:123" too)
//   /c[:<window>]  show the settings, owned by that window when given
// A switch starts with "/" or "-", in either case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lyr::modules {

struct ScreensaverSwitches {
    enum class Mode { Run, Preview, Configure };
    Mode mode = Mode::Run;
    // The window number of /p and /c:<window>; 0 when none was given.
    std::uint64_t window = 0;
};

// `arguments` are the command-line arguments after the program path.
ScreensaverSwitches parseScreensaverSwitches(const std::vector<std::wstring>& arguments);

} // namespace lyr::modules
