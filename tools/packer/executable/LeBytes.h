// Little-endian reads at absolute offsets of a byte span, and appends to a
// byte vector (common/bytes): the primitives of the executable formats read
// and written here. A read past the end gives nothing instead of touching
// memory.
#pragma once

#include "common/bytes/ByteReader.h"
#include "common/bytes/ByteWriter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lyr::pack::exe {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

inline bool fits(ByteSpan bytes, std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

inline std::optional<std::uint16_t> le16(ByteSpan data, std::uint64_t offset) {
    bytes::ByteReader in(data);
    const std::uint16_t value = in.u16At(offset);
    return in.ok() ? std::optional(value) : std::nullopt;
}

inline std::optional<std::uint32_t> le32(ByteSpan data, std::uint64_t offset) {
    bytes::ByteReader in(data);
    const std::uint32_t value = in.u32At(offset);
    return in.ok() ? std::optional(value) : std::nullopt;
}

using bytes::putU16;
using bytes::putU32;

} // namespace lyr::pack::exe
