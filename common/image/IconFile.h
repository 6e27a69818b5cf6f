// Icon files (.ico) and the icon group resource that lists an executable's
// images of one icon.
//
// .ico:  ICONDIR        u16 reserved 0, u16 type 1 (2 is a cursor), u16 count
//        ICONDIRENTRY   count times: u8 width, u8 height, u8 colours,
//                       u8 reserved, u16 planes, u16 bit count,
//                       u32 image bytes, u32 image offset in the file
//        images         each a PNG file or a bitmap without its file header
//                       (BITMAPINFOHEADER first)
// group: the same ICONDIR, then 14-byte entries whose image offset is replaced
//        by the u16 id of the RT_ICON resource that holds the image.
#pragma once

#include "common/bytes/LeBytes.h"

#include "common/FieldError.h"

#include <optional>
#include <vector>

namespace lyr::image {

using bytes::Bytes;
using bytes::ByteSpan;

struct IconImage {
    std::uint8_t width = 0; // 0 means 256
    std::uint8_t height = 0;
    std::uint8_t colourCount = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    Bytes data;
};

// The images of an icon file; on a problem, nothing and `error` names
// `field` with the byte offset in the file where the fault lies.
std::optional<std::vector<IconImage>> readIconFile(ByteSpan file, const std::string& field,
                                                   FieldError& error);

struct GroupEntry {
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint8_t colourCount = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t bytes = 0;
    std::uint16_t id = 0;
};

// The group resource for `images` stored under `ids` (one per image).
Bytes writeIconGroup(const std::vector<IconImage>& images, const std::vector<std::uint16_t>& ids);
// Its entries, or nothing when the resource is damaged.
std::optional<std::vector<GroupEntry>> readIconGroup(ByteSpan group);

} // namespace lyr::image
