// A decoded picture: rows top first, one 32-bit pixel each, 0xAARRGGBB (so
// the bytes in memory are blue, green, red, alpha on little-endian machines,
// the order of a 32-bit Windows DIB).
#pragma once

#include <cstdint>
#include <vector>

namespace lyr::image {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // True when the alpha bytes carry transparency (premultiplied colours);
    // bitmap files are always opaque.
    bool hasAlpha = false;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The most pixels a picture may have (128 MB decoded): larger files are
// refused rather than allocated.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t(1) << 25;
inline constexpr int kMaxPictureSide = 32767;

} // namespace lyr::image
