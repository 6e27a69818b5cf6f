/*
 * Reads and writes the 28-byte player-code record, whose trailing CRC-32 guards the 24 bytes
 * before it. makePlayerCode produces exactly the bytes that checkPlayerCode accepts.
 */
#include "flashhost/standin/PlayerCode.h"

#include "common/bytes/ByteReader.h"

#include <zlib.h>

#include <algorithm>

namespace lyr::flash {
namespace {

constexpr char kMagic[16] = {'L', 'Y', 'R', 'S', 'T', 'A', 'N', 'D',
                             'I', 'N', 'P', 'L', 'A', 'Y', 'E', 'R'};
constexpr std::uint16_t kLayout = 1;

std::uint32_t crcOf(const std::uint8_t* data, std::size_t size) {
    return std::uint32_t(crc32(crc32(0, nullptr, 0), data, uInt(size)));
}

} // namespace

// The record, 28 bytes, numbers little-endian:
//   0  16  "LYRSTANDINPLAYER"
//   16  2  layout, 1
//   18  2  player major version
//   20  2  player minor version
//   22  2  zero
//   24  4  CRC-32 of bytes 0 to 23
std::optional<PlayerVersion> checkPlayerCode(std::span<const std::uint8_t> code) {
    // The length is checked first, so any shorter or longer record is refused before reading.
    if (code.size() != kPlayerCodeSize)
        return std::nullopt;
    bytes::ByteReader r(code);
    auto magic = r.bytes(sizeof kMagic);
    std::uint16_t layout = r.u16();
    PlayerVersion version;
    version.major = r.u16();
    version.minor = r.u16();
    std::uint16_t zero = r.u16();
    std::uint32_t crc = r.u32();
    // All fields are read before any is tested, and r.ok() covers a reader that ran short. The CRC
    // covers bytes 0 to 23, so it does not include itself.
    if (!r.ok() || !std::equal(magic.begin(), magic.end(), kMagic) || layout != kLayout ||
        zero != 0 || crc != crcOf(code.data(), 24))
        return std::nullopt;
    return version;
}

std::string makePlayerCode(PlayerVersion version) {
    std::string out(kMagic, sizeof kMagic);
    auto put16 = [&](std::uint16_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    };
    put16(kLayout);
    put16(version.major);
    put16(version.minor);
    put16(0);
    std::uint32_t crc = crcOf(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
    // The CRC is computed over the 24 bytes written so far and appended low half first, giving the
    // little-endian u32 that checkPlayerCode reads.
    put16(std::uint16_t(crc));
    put16(std::uint16_t(crc >> 16));
    return out;
}

} // namespace lyr::flash
