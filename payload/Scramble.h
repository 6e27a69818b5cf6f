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
std::uint8_t blockKeystreamByte(std::uint64_t size, std::uint64_t position,
                                ScrambleVariant variant);

// XORs `bytes`, which sit at `position` inside a block of `size` bytes, with
// that stretch of the block's keystream, so that a large block can be
// (un)scrambled piece by piece. Block variants only: a text is one piece.
void scrambleRange(std::span<std::uint8_t> bytes, std::uint64_t size, std::uint64_t position,
                   ScrambleVariant variant);

} // namespace lyr::payload
