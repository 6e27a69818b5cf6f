// Pictures for windows: bitmap files through our own reader, PNG files
// through the system's imaging component (WIC), made into 32-bit bitmaps.
#pragma once

#include "common/image/Picture.h"
#include "common/win/UniqueHandle.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lyr::win {

// A bitmap file (opaque) or a PNG file (with its transparency, colours
// premultiplied by alpha); nothing for anything else or a damaged file.
std::optional<image::Picture> decodePicture(std::span<const std::uint8_t> file);

// A 32-bit top-down DIB section holding the picture's pixels.
UniqueHbitmap bitmapFromPicture(const image::Picture& picture);

} // namespace lyr::win
