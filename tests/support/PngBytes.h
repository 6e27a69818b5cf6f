// PNG files made by the tests: 8-bit RGBA, one IDAT chunk, no filtering.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lyr::test {

inline void pngChunk(std::vector<std::uint8_t>& out, const char* type,
                     const std::vector<std::uint8_t>& data) {
    // Writes v big-endian, most significant byte first.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    // start marks the type field; the CRC covers the type and the data but not the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(static_cast<std::uint32_t>(
        crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Pixels are 0xAARRGGBB, rows top first.
inline std::vector<std::uint8_t> pngBytes(int width, int height,
                                          const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Each row starts with filter byte 0, so a row is 1 + 4×width bytes; for a 2×1 image that
        // is 9 bytes.
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            // 0xAARRGGBB is stored as R, G, B, A.
            raw.insert(raw.end(),
                       {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                        static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        }
    }
    // compressBound gives room for the worst case. compress lowers packedSize to the real length,
    // and resize trims to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        for (int i = 3; i >= 0; --i)
            header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    // Bit depth 8 and colour type 6, then compression, filter and interlace all 0.
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

} // namespace lyr::test
