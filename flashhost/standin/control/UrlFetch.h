// How the stand-in control reads what a movie asks for: URLs of a scheme
// through the system's URL monikers (so a host's namespace handler serves
// them as it would for the real control), local paths and file URLs from
// the disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lyr::flash {

std::optional<std::vector<std::uint8_t>> fetchUrl(const std::wstring& url);

} // namespace lyr::flash
