// The position-and-length XOR that hides every stored text and file block.
// Applying it twice restores the data, so one routine scrambles and unscrambles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lyr::payload {

// Each variant has its own addend (build-time settings); String is the only
// one with the 512-byte block pass, the others are plain block variants.
enum class ScrambleVariant { String, Movie, Splash, Tray, File };

// XORs the bytes in place. The keystream depends on the whole length, so a
// block must be scrambled and unscrambled as one piece.
void scramble(std::span<std::uint8_t> bytes, ScrambleVariant variant);

// Keystream byte at `position` of a block variant for data of `size` bytes.
std::uint8_t blockKeystreamByte(std::size_t size, std::size_t position, ScrambleVariant variant);

} // namespace lyr::payload
