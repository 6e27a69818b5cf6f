/*
 * Parses an icon file with the runtime's reader, picks the image whose side best fits the asked
 * size, and gives only that image's bytes to the system.
 */
#include "common/win/IconPicture.h"

#include "common/image/IconFile.h"

namespace lyr::win {
namespace {

int sideOf(const image::IconImage& image) {
    // A directory width of 0 stands for 256 pixels.
    return image.width == 0 ? 256 : image.width;
}

} // namespace

UniqueHicon iconFromFile(std::span<const std::uint8_t> file, int size) {
    FieldError error;
    const auto images = image::readIconFile(file, "icon", error);
    if (!images)
        return {};
    const image::IconImage* best = nullptr;
    for (const image::IconImage& candidate : *images) {
        const int side = sideOf(candidate);
        // With size 32 and images 16, 48, 32 in that order, best goes to 16, then to 48 (the first
        // big enough), then to 32 (smaller, still big enough).
        if (!best)
            best = &candidate;
        else if (side >= size && (sideOf(*best) < size || side < sideOf(*best)))
            best = &candidate;
        else if (sideOf(*best) < size && side > sideOf(*best))
            best = &candidate;
    }
    const int side = sideOf(*best);
    const int height = best->height == 0 ? 256 : best->height;
    // The system reads the image within exactly the bytes the directory gave it.
    auto* bits = const_cast<BYTE*>(best->data.data());
    return UniqueHicon(CreateIconFromResourceEx(bits, static_cast<DWORD>(best->data.size()), TRUE,
                                                0x00030000, side, height, LR_DEFAULTCOLOR));
}

} // namespace lyr::win
