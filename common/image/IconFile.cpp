/*
 * Parses .ico files into IconImage records and builds or reads the icon group resource that lists
 * them. readIconFile checks the directory header, then checks each entry's size and offset against
 * the file. It copies an image's bytes only when they start as a PNG or a bitmap header. The first
 * problem ends the read and fills the caller's FieldError with the offending offset.
 * writeIconGroup writes the same directory with 14-byte entries carrying resource ids, and
 * readIconGroup reads such entries back.
 */
#include "common/image/IconFile.h"

#include "common/bytes/ByteWriter.h"

#include <algorithm>
#include <array>

namespace lyr::image {

using bytes::fits;
using bytes::le16;
using bytes::le32;
using bytes::putU16;
using bytes::putU32;

namespace {

constexpr std::uint64_t kDirSize = 6;
constexpr std::uint64_t kFileEntrySize = 16;
// Two bytes shorter than a file entry, because a u16 resource id takes the place of the u32 image
// offset.
constexpr std::uint64_t kGroupEntrySize = 14;
constexpr std::uint16_t kTypeIcon = 1;
constexpr std::uint16_t kTypeCursor = 2;
constexpr std::uint32_t kBitmapInfoHeaderSize = 40;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(ByteSpan image) {
    return image.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), image.begin());
}

// A bitmap image starts with a BITMAPINFOHEADER or one of its larger
// successors, whose size field comes first.
bool isDib(ByteSpan image) {
    // le32 answers nothing for a span shorter than 4 bytes, so such an image is not a bitmap; a
    // 40-byte header size in a 30-byte image is refused too.
    const auto headerSize = le32(image, 0);
    return headerSize && *headerSize >= kBitmapInfoHeaderSize && *headerSize <= image.size();
}

} // namespace

std::optional<std::vector<IconImage>> readIconFile(ByteSpan file, const std::string& field,
                                                   FieldError& error) {
    // Returning std::nullopt converts to the function's empty optional result.
    const auto fail = [&](std::uint64_t offset, std::string reason) {
        error = FieldError{field, offset, std::move(reason)};
        return std::nullopt;
    };
    const auto reserved = le16(file, 0);
    const auto type = le16(file, 2);
    const auto count = le16(file, 4);
    if (!reserved || !type || !count || *reserved != 0 ||
        (*type != kTypeIcon && *type != kTypeCursor)) {
        return fail(0, "is not an icon file (no icon header)");
    }
    if (*type == kTypeCursor) {
        return fail(2, "is a cursor file, not an icon");
    }
    if (*count == 0) {
        return fail(4, "holds no image");
    }
    // All entries must fit before any is read: 3 images need bytes 6 to 54. With 64-bit sizes, 16
    // times a u16 count cannot wrap.
    if (!fits(file, kDirSize, kFileEntrySize * *count)) {
        return fail(kDirSize, "ends inside its list of " + std::to_string(*count) + " images");
    }
    std::vector<IconImage> images;
    for (std::uint16_t i = 0; i < *count; ++i) {
        const std::uint64_t entry = kDirSize + kFileEntrySize * i;
        const std::string which = "image " + std::to_string(i + 1);
        // Dereferencing is sound because the check above covered every 16-byte entry.
        const std::uint32_t size = *le32(file, entry + 8);
        const std::uint32_t offset = *le32(file, entry + 12);
        // fits works in 64 bits, so a huge offset plus size cannot wrap back into range.
        if (size == 0 || !fits(file, offset, size)) {
            return fail(entry + 8, which + " lies outside the file");
        }
        const ByteSpan data = file.subspan(offset, size);
        if (!isPng(data) && !isDib(data)) {
            return fail(offset, which + " is neither a PNG nor a bitmap");
        }
        IconImage image;
        // Copied as stored, so 0 keeps meaning 256.
        image.width = file[entry];
        image.height = file[entry + 1];
        image.colourCount = file[entry + 2];
        image.planes = *le16(file, entry + 4);
        image.bitCount = *le16(file, entry + 6);
        image.data.assign(data.begin(), data.end());
        images.push_back(std::move(image));
    }
    return images;
}

Bytes writeIconGroup(const std::vector<IconImage>& images, const std::vector<std::uint16_t>& ids) {
    Bytes out;
    putU16(out, 0);
    putU16(out, kTypeIcon);
    putU16(out, static_cast<std::uint16_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        out.push_back(image.width);
        out.push_back(image.height);
        out.push_back(image.colourCount);
        out.push_back(0);
        putU16(out, image.planes);
        putU16(out, image.bitCount);
        putU32(out, static_cast<std::uint32_t>(image.data.size()));
        // ids is indexed alongside images, so it needs at least one id per image.
        putU16(out, ids[i]);
    }
    return out;
}

std::optional<std::vector<GroupEntry>> readIconGroup(ByteSpan group) {
    const auto type = le16(group, 2);
    const auto count = le16(group, 4);
    // The reserved field is not checked; the fits test makes every dereference in the loop below
    // read inside the group.
    if (!type || !count || *type != kTypeIcon || !fits(group, kDirSize, kGroupEntrySize * *count)) {
        return std::nullopt;
    }
    std::vector<GroupEntry> entries;
    for (std::uint16_t i = 0; i < *count; ++i) {
        const std::uint64_t at = kDirSize + kGroupEntrySize * i;
        entries.push_back(GroupEntry{group[at], group[at + 1], group[at + 2], *le16(group, at + 4),
                                     *le16(group, at + 6), *le32(group, at + 8),
                                     *le16(group, at + 12)});
    }
    return entries;
}

} // namespace lyr::image
