// Any bytes handed over as a bitmap file: the reader either refuses them or
// gives a picture whose size matches its pixels, never reading outside them
// (the sanitizers watch every read).
#include "common/image/BmpReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the given size, so a read past it is caught.
    const std::vector<std::uint8_t> file(data, data + size);
    const auto picture = lyr::image::readBmp(file);
    if (!picture)
        return 0;
    if (picture->width <= 0 || picture->height <= 0 ||
        picture->pixels.size() !=
            static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height))
        std::abort();
    for (std::uint32_t p : picture->pixels)
        if ((p >> 24) != 0xFF) // bitmap files are opaque
            std::abort();
    return 0;
}
