// Writes small SWF movies: header (FWS, or CWS with the body zlib-compressed),
// stage rectangle, frame rate and count, then tags grouped into frames.
//
//   SwfWriter w({.version = 10, .width = 400, .height = 300, .frameRate = 24});
//   w.setBackgroundColor({0xff, 0x88, 0x00});
//   w.showFrame();
//   std::string bytes = w.finish();
#pragma once

#include "common/FieldError.h"
#include "flashhost/swf/TagCodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lyr::swf {

// FileAttributes flags (from version 8 on the tag is required, first).
inline constexpr std::uint32_t kAttrUseNetwork = 0x01;
inline constexpr std::uint32_t kAttrActionScript3 = 0x08;
inline constexpr std::uint32_t kAttrHasMetadata = 0x10;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

struct MovieHeader {
    std::uint8_t version = 10;
    std::int32_t width = 550; // stage size in pixels (stored in twips)
    std::int32_t height = 400;
    double frameRate = 24.0; // stored as 8.8 fixed point
    bool compressed = false; // CWS: everything after the first 8 bytes deflated
    std::uint32_t fileAttributes = 0;
};

// Why a header cannot make a valid movie (the field is the header member's
// name), or nothing when it can.
std::optional<FieldError> headerProblem(const MovieHeader& header);

enum class TagLength { Auto, Long };

class SwfWriter {
  public:
    explicit SwfWriter(MovieHeader header);

    // Nothing throws: the first misuse (a tag code over 10 bits, a frame past
    // the 65535th) is kept, later calls do nothing, and `finish` then gives
    // an empty file and `problem` says why.

    // Appends a tag to the current frame. Bodies of 63 bytes and more always
    // get the long header; Long forces it for tags that require it.
    void addTag(std::uint16_t code, std::string_view body, TagLength length = TagLength::Auto);
    void setBackgroundColor(Rgb colour);
    // Closes the current frame with a ShowFrame tag.
    void showFrame();

    std::uint16_t frameCount() const { return frames_; }
    // The file: header, FileAttributes where the version needs it, the tags
    // and the End tag. The frame count is the number of ShowFrame tags.
    // Empty when `problem` has something to say.
    std::string finish() const;
    // The first misuse, else what keeps the header from making a valid movie.
    std::optional<FieldError> problem() const;

  private:
    void trip(FieldError error);

    MovieHeader header_;
    std::string tags_;
    std::uint16_t frames_ = 0;
    std::size_t tagCount_ = 0;
    std::optional<FieldError> error_;
};

// Background colour and `frames` empty frames; empty when the header cannot
// make a valid movie.
std::string simpleMovie(const MovieHeader& header, Rgb background, std::uint16_t frames);

} // namespace lyr::swf
