// The SWF tag codes the runtime and its tools read or write, by the format's
// own numbering. Portable.
#pragma once

#include <cstdint>

namespace lyr::swf {

inline constexpr std::uint16_t kTagCodeEnd = 0;
inline constexpr std::uint16_t kTagCodeShowFrame = 1;
inline constexpr std::uint16_t kTagCodeDefineShape = 2;
inline constexpr std::uint16_t kTagCodeSetBackgroundColor = 9;
inline constexpr std::uint16_t kTagCodeDoAction = 12;
inline constexpr std::uint16_t kTagCodePlaceObject2 = 26;
inline constexpr std::uint16_t kTagCodeFrameLabel = 43;
inline constexpr std::uint16_t kTagCodeScriptLimits = 65;
inline constexpr std::uint16_t kTagCodeFileAttributes = 69;

} // namespace lyr::swf
