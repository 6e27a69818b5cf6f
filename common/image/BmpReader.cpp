// Layout of a bitmap file, all numbers little-endian:
//
//   0   "BM"
//   2   u32 file size (not trusted: the real size is what we were given)
//   6   u32 reserved
//   10  u32 offset of the pixel bits from the start of the file
//   14  info header:
//       u32 header size
//       size 12 (core): u16 width, u16 height, u16 planes, u16 bits per pixel;
//                       colour table entries of 3 bytes (blue, green, red)
//       size 40 and up: i32 width, i32 height (negative: rows top first),
//                       u16 planes, u16 bits per pixel, u32 compression,
//                       u32 image size, i32 x and y resolution,
//                       u32 colours used, u32 colours important;
//                       from size 52 the red, green and blue masks at header
//                       offsets 40, 44, 48; with size 40 and bit-field
//                       compression the three masks follow the header.
//                       Colour table entries of 4 bytes (blue, green, red, 0).
//   then the colour table, then (at the offset above) the rows, bottom row
//   first unless the height is negative, each padded to 4 bytes.
#include "common/image/BmpReader.h"

#include "common/bytes/ByteReader.h"

#include <algorithm>
#include <array>
#include <bit>

namespace lyr::image {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitFields = 3;

using bytes::ByteReader;

struct Header {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // absolute
    bool topDown = false;
    std::uint32_t planes = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kCompressionRgb;
    std::uint32_t imageSize = 0;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue
    std::uint64_t tableStart = 0;
    std::uint32_t tableEntries = 0;
    std::uint32_t entrySize = 4;
    std::uint64_t bitsOffset = 0;
};

bool knownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool bitCountFits(const Header& h) {
    switch (h.compression) {
    case kCompressionRgb:
        return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
               h.bitCount == 24 || h.bitCount == 32;
    case kCompressionRle8:
        return h.bitCount == 8 && !h.topDown;
    case kCompressionRle4:
        return h.bitCount == 4 && !h.topDown;
    case kCompressionBitFields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return false;
    }
}

std::optional<Header> readHeader(ByteReader& in) {
    Header h;
    if (in.u8At(0) != 'B' || in.u8At(1) != 'M')
        return std::nullopt;
    h.bitsOffset = in.u32At(10);
    h.headerSize = in.u32At(kFileHeaderSize);
    if (!in.ok() || !knownHeaderSize(h.headerSize))
        return std::nullopt;
    const std::uint64_t info = kFileHeaderSize;
    if (h.headerSize == 12) {
        h.width = in.u16At(info + 4);
        h.height = in.u16At(info + 6);
        h.planes = in.u16At(info + 8);
        h.bitCount = in.u16At(info + 10);
        h.entrySize = 3;
    } else {
        h.width = static_cast<std::int32_t>(in.u32At(info + 4));
        const std::int64_t height = static_cast<std::int32_t>(in.u32At(info + 8));
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        h.planes = in.u16At(info + 12);
        h.bitCount = in.u16At(info + 14);
        h.compression = in.u32At(info + 16);
        h.imageSize = in.u32At(info + 20);
        h.coloursUsed = in.u32At(info + 32);
    }
    h.tableStart = info + h.headerSize;
    if (h.compression == kCompressionBitFields) {
        // Masks inside the larger headers, else right after the 40-byte one.
        const std::uint64_t masksAt = h.headerSize >= 52 ? info + 40 : h.tableStart;
        for (std::size_t i = 0; i < 3; ++i)
            h.masks[i] = in.u32At(masksAt + 4 * i);
        if (h.headerSize < 52)
            h.tableStart += 12;
    }
    if (!in.ok())
        return std::nullopt;

    if (h.planes != 1 || h.width <= 0 || h.height <= 0 || h.width > kMaxPictureSide ||
        h.height > kMaxPictureSide ||
        static_cast<std::uint64_t>(h.width * h.height) > kMaxPicturePixels || !bitCountFits(h))
        return std::nullopt;

    if (h.bitCount <= 8) {
        const std::uint32_t most = 1u << h.bitCount;
        if (h.coloursUsed > most)
            return std::nullopt;
        h.tableEntries = h.coloursUsed == 0 ? most : h.coloursUsed;
    } else {
        // An optional table of colours the picture uses; it only has to fit.
        h.tableEntries = h.coloursUsed;
    }
    const std::uint64_t tableEnd = h.tableStart + std::uint64_t(h.tableEntries) * h.entrySize;
    if (tableEnd > h.bitsOffset || h.bitsOffset > in.size())
        return std::nullopt;
    return h;
}

// One colour channel of a bit-field mask scaled to 8 bits; false for a mask
// that is empty, not one run of bits, or wider than the pixel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    std::uint32_t of(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask) >> shift;
        return max == 255 ? v
                          : static_cast<std::uint32_t>((std::uint64_t(v) * 255 + max / 2) / max);
    }
};

std::optional<Channel> channelOf(std::uint32_t mask, std::uint32_t bitCount) {
    if (mask == 0 || (bitCount < 32 && (mask >> bitCount) != 0))
        return std::nullopt;
    Channel c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    const std::uint32_t run = mask >> c.shift;
    if ((run & (run + 1)) != 0)
        return std::nullopt; // not one run of bits
    const int width = std::popcount(run);
    if (width > 8) {
        // Keep the top eight bits of a wide channel.
        c.shift += width - 8;
        c.mask = 0xFFu << c.shift;
        c.max = 255;
    } else {
        c.max = run;
    }
    return c;
}

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return kOpaque | r << 16 | g << 8 | b;
}

std::vector<std::uint32_t> readTable(ByteReader& in, const Header& h) {
    std::vector<std::uint32_t> table(h.tableEntries);
    for (std::uint32_t i = 0; i < h.tableEntries; ++i) {
        const std::uint64_t at = h.tableStart + std::uint64_t(i) * h.entrySize;
        table[i] = rgb(in.u8At(at + 2), in.u8At(at + 1), in.u8At(at));
    }
    return table;
}

// Indices past the end of a short colour table read as black.
std::uint32_t colourOf(const std::vector<std::uint32_t>& table, std::uint32_t index) {
    return index < table.size() ? table[index] : kOpaque;
}

Picture emptyPicture(const Header& h) {
    Picture p;
    p.width = static_cast<int>(h.width);
    p.height = static_cast<int>(h.height);
    p.pixels.assign(static_cast<std::size_t>(h.width * h.height), kOpaque);
    return p;
}

std::optional<Picture> readUncompressed(ByteReader& in, const Header& h) {
    const std::uint64_t stride = ((std::uint64_t(h.width) * h.bitCount + 31) / 32) * 4;
    if (stride * std::uint64_t(h.height) > in.size() - h.bitsOffset)
        return std::nullopt;

    std::array<Channel, 3> channels{};
    if (h.compression == kCompressionBitFields) {
        for (std::size_t i = 0; i < 3; ++i) {
            const auto c = channelOf(h.masks[i], h.bitCount);
            if (!c)
                return std::nullopt;
            channels[i] = *c;
        }
    } else if (h.bitCount == 16) {
        channels = {*channelOf(0x7C00, 16), *channelOf(0x03E0, 16), *channelOf(0x001F, 16)};
    }
    const std::vector<std::uint32_t> table = readTable(in, h);

    Picture p = emptyPicture(h);
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::int64_t y = h.topDown ? row : h.height - 1 - row;
        const std::uint64_t rowAt = h.bitsOffset + std::uint64_t(row) * stride;
        std::uint32_t* out = p.pixels.data() + y * h.width;
        for (std::int64_t x = 0; x < h.width; ++x) {
            const std::uint64_t bit = std::uint64_t(x) * h.bitCount;
            switch (h.bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::uint32_t byte = in.u8At(rowAt + bit / 8);
                const std::uint32_t shift = 8 - h.bitCount - bit % 8;
                out[x] = colourOf(table, (byte >> shift) & ((1u << h.bitCount) - 1));
                break;
            }
            case 16:
            case 32: {
                const std::uint32_t v =
                    h.bitCount == 16 ? in.u16At(rowAt + bit / 8) : in.u32At(rowAt + bit / 8);
                // Plain 32-bit pixels are blue, green, red and an unused byte.
                out[x] = h.compression == kCompressionRgb && h.bitCount == 32
                             ? kOpaque | (v & 0xFFFFFFu)
                             : rgb(channels[0].of(v), channels[1].of(v), channels[2].of(v));
                break;
            }
            case 24: {
                const std::uint64_t at = rowAt + bit / 8;
                out[x] = rgb(in.u8At(at + 2), in.u8At(at + 1), in.u8At(at));
                break;
            }
            }
        }
    }
    if (!in.ok())
        return std::nullopt;
    return p;
}

// Run-length encoded rows (bottom row first). Pixels the codes never reach
// keep colour 0 of the table; codes that would draw outside the picture are
// clipped; data that ends early ends the picture there.
std::optional<Picture> readRunLength(ByteReader& in, const Header& h) {
    const std::vector<std::uint32_t> table = readTable(in, h);
    std::uint64_t end = in.size();
    if (h.imageSize != 0 && h.imageSize < end - h.bitsOffset)
        end = h.bitsOffset + h.imageSize;
    const bool four = h.compression == kCompressionRle4;

    Picture p = emptyPicture(h);
    std::fill(p.pixels.begin(), p.pixels.end(), colourOf(table, 0));
    std::int64_t x = 0, row = 0;
    const auto put = [&](std::uint32_t index) {
        if (x < h.width && row < h.height)
            p.pixels[static_cast<std::size_t>((h.height - 1 - row) * h.width + x)] =
                colourOf(table, index);
        ++x;
    };
    std::uint64_t at = h.bitsOffset;
    while (at + 2 <= end && row < h.height) {
        const std::uint32_t count = in.u8At(at);
        const std::uint32_t value = in.u8At(at + 1);
        at += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count && x < h.width; ++i)
                put(four ? ((i % 2) == 0 ? value >> 4 : value & 0xF) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of picture
            break;
        } else if (value == 2) { // move right and up
            if (at + 2 > end)
                break;
            x += in.u8At(at);
            row += in.u8At(at + 1);
            at += 2;
        } else { // `value` pixels stored as they are, padded to two bytes
            const std::uint64_t bytes = four ? (value + 1) / 2 : value;
            if (at + bytes > end)
                break;
            for (std::uint32_t i = 0; i < value; ++i) {
                const std::uint32_t byte = in.u8At(at + (four ? i / 2 : i));
                put(four ? ((i % 2) == 0 ? byte >> 4 : byte & 0xF) : byte);
            }
            at += (bytes + 1) & ~std::uint64_t(1);
        }
    }
    if (!in.ok())
        return std::nullopt;
    return p;
}

} // namespace

bool looksLikeBmp(std::span<const std::uint8_t> file) {
    return file.size() >= 2 && file[0] == 'B' && file[1] == 'M';
}

std::optional<Picture> readBmp(std::span<const std::uint8_t> file) {
    ByteReader in(file);
    const auto header = readHeader(in);
    if (!header)
        return std::nullopt;
    if (header->compression == kCompressionRle8 || header->compression == kCompressionRle4)
        return readRunLength(in, *header);
    return readUncompressed(in, *header);
}

} // namespace lyr::image
