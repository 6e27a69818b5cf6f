// Icon files and icon group resources (common/image/IconFile.h) under the
// names the packer's executable dressing uses.
#pragma once

#include "common/image/IconFile.h"
#include "tools/packer/executable/LeBytes.h"

namespace lyr::pack::exe {

using image::GroupEntry;
using image::IconImage;
using image::readIconFile;
using image::readIconGroup;
using image::writeIconGroup;

} // namespace lyr::pack::exe
