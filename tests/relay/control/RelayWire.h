// The frames the relay control and the relay's browser side exchange over
// loopback TCP. A frame is a little-endian 32-bit byte count, then that many
// bytes of fields; each field is a 32-bit byte count and its bytes. The first
// field names the message, texts are UTF-8.
//
//   control -> browser side                browser side -> control
//   op <id> <operation> <argument>...      result <id> <status> <value>
//   return <id> <result XML>               call <id> <request XML>
//   resource <id> ok|missing [<bytes>]     fetch <id> <url>
//                                          fscommand <command> <arguments>
//                                          picture <PNG bytes>
//
// An op with id 0 wants no result. Operations: load <url> <config JSON>
// [<movie bytes>], setVariable <name> <value>, callFunction <request XML>.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::relay {

using Field = std::string; // bytes
using Frame = std::vector<Field>;

// The largest frame either side accepts (a movie or a picture fits well).
inline constexpr std::uint32_t kMaxFrame = 64u << 20;

std::string encodeFrame(const Frame& fields);

// Collects frames from the bytes of a stream as they arrive.
class FrameReader {
  public:
    // False once the stream carried something that is no frame; it stays so.
    bool feed(std::string_view bytes);
    std::optional<Frame> next();

  private:
    std::string pending_;
    std::deque<Frame> frames_;
    bool broken_ = false;
};

} // namespace lyr::relay
