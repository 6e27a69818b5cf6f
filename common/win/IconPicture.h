// Icons made from icon files (.ico) that our own reader has checked first,
// so a file whose directory lies about its images never reaches the system.
#pragma once

#include "common/win/UniqueHandle.h"

#include <cstdint>
#include <span>

namespace lyr::win {

// The file's image closest to `size` pixels square (the smallest at least
// that big, else the biggest), as an icon of its own size; empty when the
// file is not a sound icon file or the system refuses the image.
UniqueHicon iconFromFile(std::span<const std::uint8_t> file, int size);

} // namespace lyr::win
