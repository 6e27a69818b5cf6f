// The player version the stand-in acts as.
#pragma once

#include <cstdint>

namespace lyr::flash {

struct PlayerVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    bool operator==(const PlayerVersion&) const = default;
};

} // namespace lyr::flash
