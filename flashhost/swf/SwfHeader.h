// Reads what a player needs to know of a SWF movie before playing it: the
// file header (signature, version, stage, frame rate and count), the
// background colour and the list of tags with the frame each belongs to.
// Portable; used by the stand-in player and by tests on any platform.
#pragma once

#include "flashhost/swf/TagCodes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lyr::swf {

enum class Compression { None, Zlib, Lzma };

enum class SwfError {
    None,
    TooShort,     // fewer bytes than the header needs
    BadSignature, // not FWS, CWS or ZWS
    Unsupported,  // ZWS: LZMA bodies are not read
    Corrupt,      // the compressed body does not inflate far enough
};

const char* swfErrorText(SwfError error);

struct SwfHeader {
    std::string signature; // "FWS", "CWS" or "ZWS"
    Compression compression = Compression::None;
    std::uint8_t version = 0;
    std::uint32_t fileLength = 0; // as declared: the uncompressed length of the whole file
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0; // stage, in twips
    std::uint16_t frameRateFixed = 0;                    // 8.8 fixed point
    std::uint16_t frameCount = 0;

    double frameRate() const { return frameRateFixed / 256.0; }
    std::int32_t widthPixels() const { return std::int32_t((std::int64_t(xMax) - xMin) / 20); }
    std::int32_t heightPixels() const { return std::int32_t((std::int64_t(yMax) - yMin) / 20); }
};

struct SwfTag {
    std::uint16_t code = 0;
    std::uint16_t frame = 0; // 0-based frame the tag belongs to
    std::size_t offset = 0;  // of the body, within SwfMovie::body()
    std::size_t length = 0;
};

// Reads the header only; inflates no more of a CWS body than the header needs.
std::optional<SwfHeader> readSwfHeader(std::span<const std::uint8_t> file,
                                       SwfError* error = nullptr);

class SwfMovie {
  public:
    // Uncompressed bodies larger than this are cut there (as a truncated file).
    static constexpr std::size_t kMaxBody = 64u << 20;

    static std::optional<SwfMovie> read(std::span<const std::uint8_t> file,
                                        SwfError* error = nullptr);

    const SwfHeader& header() const { return header_; }
    // Everything after the 8-byte file header, uncompressed.
    std::span<const std::uint8_t> body() const { return body_; }
    const std::vector<SwfTag>& tags() const { return tags_; }
    std::span<const std::uint8_t> tagBody(const SwfTag& tag) const {
        return std::span<const std::uint8_t>(body_).subspan(tag.offset, tag.length);
    }
    // 0xRRGGBB of the first SetBackgroundColor tag.
    std::optional<std::uint32_t> backgroundColor() const { return background_; }
    // The 0-based frame carrying the label, if any.
    std::optional<std::uint16_t> frameOfLabel(const std::string& label) const;
    // The tag list ended before an End tag (short file, or a tag longer than the rest).
    bool truncated() const { return truncated_; }

  private:
    SwfHeader header_;
    std::vector<std::uint8_t> body_;
    std::vector<SwfTag> tags_;
    std::optional<std::uint32_t> background_;
    std::vector<std::pair<std::string, std::uint16_t>> labels_;
    bool truncated_ = false;
};

} // namespace lyr::swf
