// Little-endian reads at absolute offsets of a byte span that answer nothing
// past the end instead of touching memory: the primitives of the icon and
// executable formats, which check each value where they read it.
#pragma once

#include "common/bytes/ByteReader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lyr::bytes {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline bool fits(ByteSpan bytes, std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

inline std::optional<std::uint16_t> le16(ByteSpan data, std::uint64_t offset) {
    ByteReader in(data);
    const std::uint16_t value = in.u16At(offset);
    return in.ok() ? std::optional(value) : std::nullopt;
}

inline std::optional<std::uint32_t> le32(ByteSpan data, std::uint64_t offset) {
    ByteReader in(data);
    const std::uint32_t value = in.u32At(offset);
    return in.ok() ? std::optional(value) : std::nullopt;
}

} // namespace lyr::bytes
