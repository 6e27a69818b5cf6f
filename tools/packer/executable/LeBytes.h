// Little-endian reads at absolute offsets of a byte span, and appends to a
// byte vector: the primitives of the executable formats read and written
// here. A read past the end gives nothing instead of touching memory.
#pragma once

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

inline std::optional<std::uint16_t> le16(ByteSpan bytes, std::uint64_t offset) {
    if (!fits(bytes, offset, 2)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::optional<std::uint32_t> le32(ByteSpan bytes, std::uint64_t offset) {
    const auto low = le16(bytes, offset);
    const auto high = le16(bytes, offset + 2);
    if (!low || !high) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*low) | static_cast<std::uint32_t>(*high) << 16;
}

inline void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put32(Bytes& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace lyr::pack::exe
