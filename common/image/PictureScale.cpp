/*
 * Stretches a picture to a new size by nearest-pixel sampling: each output pixel copies one source
 * pixel, and the alpha flag carries over.
 */
#include "common/image/PictureScale.h"

namespace lyr::image {

std::optional<Picture> stretched(const Picture& picture, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        std::uint64_t(width) * std::uint64_t(height) > kMaxPicturePixels || picture.width <= 0 ||
        picture.height <= 0)
        return std::nullopt;
    Picture out;
    out.width = width;
    out.height = height;
    out.hasAlpha = picture.hasAlpha;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int sourceY = static_cast<int>(std::int64_t(y) * picture.height / height);
        for (int x = 0; x < width; ++x) {
            // This is the floor of x times the source width over the width, taken in 64 bits, and
            // it stays below the source width because x < width. Width 3 stretched to 6 reads
            // columns 0, 0, 1, 1, 2, 2.
            const int sourceX = static_cast<int>(std::int64_t(x) * picture.width / width);
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] = picture.at(sourceX, sourceY);
        }
    }
    return out;
}

} // namespace lyr::image
