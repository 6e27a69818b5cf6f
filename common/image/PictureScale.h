// Pictures stretched to a size of their own choosing (nearest pixel), for
// windows that show a picture at a set size.
#pragma once

#include "common/image/Picture.h"

#include <optional>

namespace lyr::image {

// Nothing for a size that is not positive or too large.
std::optional<Picture> stretched(const Picture& picture, int width, int height);

} // namespace lyr::image
