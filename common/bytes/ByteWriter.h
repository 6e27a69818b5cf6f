// Little-endian appends to a byte container (std::string or a byte vector):
// the counterpart of ByteReader for the formats written here.
#pragma once

#include <cstdint>

namespace lyr::bytes {

template <class Out> void putU8(Out& out, std::uint8_t v) {
    out.push_back(static_cast<typename Out::value_type>(v));
}

template <class Out> void putU16(Out& out, std::uint16_t v) {
    putU8(out, static_cast<std::uint8_t>(v & 0xFF));
    putU8(out, static_cast<std::uint8_t>(v >> 8));
}

template <class Out> void putU32(Out& out, std::uint32_t v) {
    putU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    putU16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace lyr::bytes
