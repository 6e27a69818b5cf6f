// The "player code" the stand-in kit loads: not a player, only a record that
// says which player version the stand-in acts as. The executable carries it
// as its BIN 135 resource; a missing or damaged record is refused as a real
// kit refuses damaged player code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lyr::flash {

inline constexpr std::size_t kPlayerCodeSize = 28;

struct PlayerVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    bool operator==(const PlayerVersion&) const = default;
};

// The version the record names, or nothing when it is damaged.
std::optional<PlayerVersion> checkPlayerCode(std::span<const std::uint8_t> code);
std::string makePlayerCode(PlayerVersion version);

} // namespace lyr::flash
