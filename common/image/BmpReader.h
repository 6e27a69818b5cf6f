// Reader of Windows bitmap files (.bmp). Every header field is checked
// against the bytes it describes before anything is read, so a file whose
// headers lie about sizes, offsets, colour counts or bit depths is refused.
#pragma once

#include "common/image/Picture.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lyr::image {

// True when the bytes start like a bitmap file ("BM").
bool looksLikeBmp(std::span<const std::uint8_t> file);

// The picture of a bitmap file, opaque; nothing when the file is not one
// this reader can prove sound. Accepted: the core (12-byte) and the 40, 52,
// 56, 108 and 124-byte info headers; 1, 4 and 8 bits with a colour table
// (uncompressed, and run-length encoded at 4 and 8 bits), 16 and 32 bits
// uncompressed or with bit-field masks, 24 bits uncompressed.
std::optional<Picture> readBmp(std::span<const std::uint8_t> file);

} // namespace lyr::image
