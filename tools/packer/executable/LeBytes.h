// The little-endian primitives (common/bytes) under the names the
// executable formats of the packer use.
#pragma once

#include "common/bytes/ByteWriter.h"
#include "common/bytes/LeBytes.h"

namespace lyr::pack::exe {

using bytes::Bytes;
using bytes::ByteSpan;
using bytes::fits;
using bytes::le16;
using bytes::le32;
using bytes::putU16;
using bytes::putU32;

} // namespace lyr::pack::exe
