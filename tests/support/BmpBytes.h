// Bitmap files made by the tests, field by field, so a case can state the
// header it wants (including headers that lie).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace lyr::test {

// The defaults describe a 1x1, 24-bit, uncompressed file with a 40-byte info header and no palette
// or masks.
struct BmpSpec {
    std::int32_t width = 1;
    std::int32_t height = 1; // negative: rows top first
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t headerSize = 40;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks; // red, green, blue; written after a 40-byte header
    std::vector<std::uint8_t> bits;   // the rows as stored
};

// Byte offsets of the header fields, for damaging them.
namespace bmp_field {
// These offsets count from the start of the file: the 14-byte file header comes first, so
// kHeaderSize is where the info header's own size field sits.
inline constexpr std::size_t kBitsOffset = 10;
inline constexpr std::size_t kHeaderSize = 14;
inline constexpr std::size_t kWidth = 18;
inline constexpr std::size_t kHeight = 22;
inline constexpr std::size_t kPlanes = 26;
inline constexpr std::size_t kBitCount = 28;
inline constexpr std::size_t kCompression = 30;
inline constexpr std::size_t kImageSize = 34;
inline constexpr std::size_t kColoursUsed = 46;
} // namespace bmp_field

// Writes the low `bytes` bytes of v little-endian into bytes that already exist. out.at throws
// std::out_of_range if the field reaches past the vector.
inline void putLe(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v, int bytes = 4) {
    for (int i = 0; i < bytes; ++i)
        out.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> bmpBytes(const BmpSpec& s) {
    // A 12-byte header selects the core layout, which has 16-bit width and height fields and
    // 3-byte palette entries.
    const bool core = s.headerSize == 12;
    const std::size_t entry = core ? 3 : 4;
    // Masks get room of their own only after a 40-byte header. With a larger header they are
    // written inside it, so they add nothing to the offset.
    const std::size_t masks = s.headerSize == 40 ? s.masks.size() * 4 : 0;
    // For example, a 40-byte header with no masks and a 2-entry palette gives 14 + 40 + 0 + 8 =
    // 62.
    const std::size_t bitsOffset = 14 + s.headerSize + masks + s.palette.size() * entry;
    std::vector<std::uint8_t> out(bitsOffset + s.bits.size(), 0);
    out[0] = 'B';
    out[1] = 'M';
    // The file size goes at offset 2, so it counts the header, the palette and the bits.
    putLe(out, 2, static_cast<std::uint32_t>(out.size()));
    putLe(out, bmp_field::kBitsOffset, static_cast<std::uint32_t>(bitsOffset));
    putLe(out, bmp_field::kHeaderSize, s.headerSize);
    if (core) {
        // The core header fields are packed at 18, 20, 22 and 24, with 16 bits each for width,
        // height, planes and bit count.
        putLe(out, 18, static_cast<std::uint32_t>(s.width), 2);
        putLe(out, 20, static_cast<std::uint32_t>(s.height), 2);
        putLe(out, 22, 1, 2);
        putLe(out, 24, s.bitCount, 2);
    } else {
        putLe(out, bmp_field::kWidth, static_cast<std::uint32_t>(s.width));
        putLe(out, bmp_field::kHeight, static_cast<std::uint32_t>(s.height));
        putLe(out, bmp_field::kPlanes, 1, 2);
        putLe(out, bmp_field::kBitCount, s.bitCount, 2);
        putLe(out, bmp_field::kCompression, s.compression);
        putLe(out, bmp_field::kImageSize, static_cast<std::uint32_t>(s.bits.size()));
        putLe(out, bmp_field::kColoursUsed, s.coloursUsed);
        // The masks always start at byte 54, right after a 40-byte info header. With a larger
        // headerSize they overwrite that header's own bytes from there on.
        for (std::size_t i = 0; i < s.masks.size(); ++i)
            putLe(out, 14 + 40 + 4 * i, s.masks[i]); // inside larger headers too
    }
    std::size_t at = 14 + s.headerSize + masks;
    for (std::uint32_t colour : s.palette) {
        // The colour is written little-endian, so 0x00RRGGBB is stored as blue, green, red and
        // then 0. A 3-byte core entry drops the zero.
        putLe(out, at, colour, static_cast<int>(entry));
        at += entry;
    }
    if (!s.bits.empty())
        std::memcpy(out.data() + bitsOffset, s.bits.data(), s.bits.size());
    return out;
}

// A bottom-up 24-bit file of the given pixels (0x00RRGGBB, rows top first).
inline std::vector<std::uint8_t> bmp24(int width, int height,
                                       const std::vector<std::uint32_t>& pixels) {
    // Rows are padded to a multiple of 4 bytes, so a width of 5 gives 15 bytes, rounded up to 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bits.assign(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            // Source row y lands at stored row height-1-y, because a positive height means the
            // rows are stored bottom first.
            std::uint8_t* at = s.bits.data() + static_cast<std::size_t>(height - 1 - y) * stride +
                               static_cast<std::size_t>(x) * 3;
            // The pixel is stored in blue, green, red order.
            at[0] = static_cast<std::uint8_t>(p);
            at[1] = static_cast<std::uint8_t>(p >> 8);
            at[2] = static_cast<std::uint8_t>(p >> 16);
        }
    return bmpBytes(s);
}

} // namespace lyr::test
