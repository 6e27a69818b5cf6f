/*
 * Builds SWF files in memory. SwfWriter appends tag bytes and counts frames as calls arrive; the
 * first misuse is latched and later calls do nothing. `finish` then lays out the stage RECT, frame
 * rate and count, a FileAttributes tag from version 8, the gathered tags and End, and prefixes the
 * signature, version and uncompressed length, deflating the body for CWS.
 */
#include "tools/swf/SwfWriter.h"

#include "common/bytes/ByteWriter.h"
#include "tools/swf/Bits.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace lyr::swf {
namespace {

constexpr std::int64_t kTwipsPerPixel = 20;
// RECT coordinates are signed and at most 31 bits wide (a 5-bit count).
constexpr std::int64_t kMaxTwips = (std::int64_t{1} << 30) - 1;

using bytes::putU16;
using bytes::putU32;

void putTag(std::string& out, std::uint16_t code, std::string_view body, TagLength length) {
    // The short form keeps the length in the low 6 bits and 0x3F there means a 32-bit length
    // follows, so a 63-byte body must go long. Code 9 with a 3-byte body gives 9 << 6 | 3 =
    // 0x0243.
    const bool longForm = length == TagLength::Long || body.size() >= 0x3F;
    if (longForm) {
        putU16(out, static_cast<std::uint32_t>(code) << 6 | 0x3F);
        putU32(out, static_cast<std::uint32_t>(body.size()));
    } else {
        putU16(out,
               static_cast<std::uint32_t>(code) << 6 | static_cast<std::uint32_t>(body.size()));
    }
    out.append(body);
}

} // namespace

std::optional<FieldError> headerProblem(const MovieHeader& h) {
    if (h.version == 0) {
        return FieldError{"version", std::nullopt, "must be 1 or more"};
    }
    if (h.compressed && h.version < 6) {
        return FieldError{"compressed", std::nullopt,
                          "compressed (CWS) movies need SWF version 6 or later"};
    }
    // Multiplying by the 64-bit constant widens the int32 first, so a large width cannot overflow
    // before the comparison.
    if (h.width < 0 || h.height < 0 || h.width * kTwipsPerPixel > kMaxTwips ||
        h.height * kTwipsPerPixel > kMaxTwips) {
        return FieldError{h.width < 0 || h.width * kTwipsPerPixel > kMaxTwips ? "width" : "height",
                          std::nullopt,
                          "the stage size must be between 0 and " +
                              std::to_string(kMaxTwips / kTwipsPerPixel) + " pixels"};
    }
    // Written as a negated range so that NaN fails too.
    if (!(h.frameRate >= 0.0 && h.frameRate < 256.0)) {
        return FieldError{"frameRate", std::nullopt, "must be at least 0 and below 256"};
    }
    return std::nullopt;
}

SwfWriter::SwfWriter(MovieHeader header) : header_(header) {}

void SwfWriter::addTag(std::uint16_t code, std::string_view body, TagLength length) {
    if (error_) {
        return;
    }
    if (code > 0x3FF) {
        // tagCount_ counts only accepted tags, so this names the index the rejected tag would have
        // had.
        return trip({"tags[" + std::to_string(tagCount_) + "].code", std::nullopt,
                     std::to_string(code) + " does not fit the 10 bits of a tag code"});
    }
    ++tagCount_;
    putTag(tags_, code, body, length);
}

void SwfWriter::setBackgroundColor(Rgb colour) {
    const char body[3] = {static_cast<char>(colour.r), static_cast<char>(colour.g),
                          static_cast<char>(colour.b)};
    addTag(kTagCodeSetBackgroundColor, std::string_view(body, sizeof body));
}

void SwfWriter::showFrame() {
    if (error_) {
        return;
    }
    // frames_ is 16 bits; without this check the 65536th frame would wrap the count to 0.
    if (frames_ == 0xFFFF) {
        return trip({"frameCount", std::nullopt, "a movie has at most 65535 frames"});
    }
    addTag(kTagCodeShowFrame, {});
    ++frames_;
}

void SwfWriter::trip(FieldError error) {
    if (!error_) {
        error_ = std::move(error);
    }
}

std::optional<FieldError> SwfWriter::problem() const {
    // A latched misuse is reported ahead of any header fault.
    return error_ ? error_ : headerProblem(header_);
}

std::string SwfWriter::finish() const {
    if (problem()) {
        return {};
    }
    std::string body;
    // A 400 by 300 stage is 8000 by 6000 twips; each fits 14 signed bits, so 5 + 4 × 14 = 61 bits,
    // padded to 8 bytes.
    putRect(body, header_.width * kTwipsPerPixel, header_.height * kTwipsPerPixel);
    // 8.8 fixed point: 24 fps gives 6144. Rates just under 256 round to 65536, hence the clamp.
    const auto rate = static_cast<std::uint32_t>(std::lround(header_.frameRate * 256.0));
    putU16(body, std::min<std::uint32_t>(rate, 0xFFFF));
    putU16(body, frames_);
    // Placed ahead of every added tag, as the FileAttributes flags require.
    if (header_.version >= 8) {
        std::string attributes;
        putU32(attributes, header_.fileAttributes);
        putTag(body, kTagCodeFileAttributes, attributes, TagLength::Auto);
    }
    body += tags_;
    putTag(body, kTagCodeEnd, {}, TagLength::Auto);

    std::string file = header_.compressed ? "CWS" : "FWS";
    file.push_back(static_cast<char>(header_.version));
    // The length covers the 8-byte header plus the uncompressed body, even for CWS.
    putU32(file, static_cast<std::uint32_t>(8 + body.size()));
    if (!header_.compressed) {
        return file + body;
    }
    // compressBound gives the worst-case size; compress2 lowers packedSize to what it wrote.
    uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);
    return file + packed;
}

std::string simpleMovie(const MovieHeader& header, Rgb background, std::uint16_t frames) {
    SwfWriter writer(header);
    writer.setBackgroundColor(background);
    for (std::uint16_t i = 0; i < frames; ++i) {
        writer.showFrame();
    }
    return writer.finish();
}

} // namespace lyr::swf
