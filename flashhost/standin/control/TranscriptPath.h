// The transcript file named by LYR_PLAYER_TRANSCRIPT, if any. A test
// harness on Linux may give a Unix path; under Wine it becomes the drive
// path Wine maps it to.
#pragma once

#include <optional>
#include <string>

namespace lyr::flash {

std::optional<std::wstring> transcriptPath();

} // namespace lyr::flash
