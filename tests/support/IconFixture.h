// Small .ico files for the tests: square 32-bit bitmap images, each filled
// with one colour, so that whoever reads an image back can tell which one it is.
#pragma once

#include <cstdint>
#include <vector>

namespace lyr::test {

struct IconSpec {
    int size;           // pixels, square; 256 is written as 0
    std::uint32_t argb; // every pixel
};

inline void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// BITMAPINFOHEADER (height doubled for the mask), BGRA rows, AND-mask rows.
inline std::vector<std::uint8_t> iconImage(const IconSpec& layout) {
    std::vector<std::uint8_t> dib;
    const auto n = static_cast<std::uint32_t>(layout.size);
    const std::uint32_t maskRow = ((n + 31) / 32) * 4;
    putLe(dib, 40, 4);
    putLe(dib, n, 4);
    putLe(dib, 2 * n, 4);
    putLe(dib, 1, 2);
    putLe(dib, 32, 2);
    putLe(dib, 0, 4);
    putLe(dib, n * n * 4 + maskRow * n, 4);
    for (int i = 0; i < 4; ++i) {
        putLe(dib, 0, 4);
    }
    for (std::uint32_t i = 0; i < n * n; ++i) {
        putLe(dib, layout.argb, 4);
    }
    dib.insert(dib.end(), static_cast<std::size_t>(maskRow) * n, 0);
    return dib;
}

inline std::vector<std::uint8_t> iconFile(const std::vector<IconSpec>& specs) {
    std::vector<std::uint8_t> file;
    putLe(file, 0, 2);
    putLe(file, 1, 2);
    putLe(file, static_cast<std::uint32_t>(specs.size()), 2);
    std::vector<std::vector<std::uint8_t>> images;
    auto offset = static_cast<std::uint32_t>(6 + 16 * specs.size());
    for (const IconSpec& layout : specs) {
        images.push_back(iconImage(layout));
        file.push_back(static_cast<std::uint8_t>(layout.size == 256 ? 0 : layout.size));
        file.push_back(static_cast<std::uint8_t>(layout.size == 256 ? 0 : layout.size));
        file.push_back(0);
        file.push_back(0);
        putLe(file, 1, 2);
        putLe(file, 32, 2);
        putLe(file, static_cast<std::uint32_t>(images.back().size()), 4);
        putLe(file, offset, 4);
        offset += static_cast<std::uint32_t>(images.back().size());
    }
    for (const auto& image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

} // namespace lyr::test
