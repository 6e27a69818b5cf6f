// Pictures that shape a form window: the window keeps the picture's
// non-black pixels and shows the picture as its background.
#pragma once

#include "common/win/UniqueHandle.h"

#include <cstdint>
#include <span>

namespace lyr::forms {

// The bitmap of a BMP or PNG file; empty when the bytes are neither or are
// damaged. A PNG's transparent pixels read as black, so they fall outside
// the shape.
win::UniqueHbitmap loadShapeBitmap(std::span<const std::uint8_t> bmpFile);

// The region of the bitmap's non-black pixels, made of one-pixel-high
// rectangles and shifted by (dx, dy); empty without a bitmap.
win::UniqueHrgn regionFromBitmap(HBITMAP bitmap, int dx, int dy);

} // namespace lyr::forms
