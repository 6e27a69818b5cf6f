// The action format's codes (flashhost/swf/ActionCodes.h) as the compiler
// names them, and the function flags only the compiler writes.
#pragma once

#include "flashhost/swf/ActionCodes.h"

#include <cstdint>

namespace lyr::avm1 {

using swf::Op;
using swf::PushType;

// DefineFunction2 flags, as the 16-bit little-endian word after the register count.
inline constexpr std::uint16_t kPreloadThis = 0x0001;
inline constexpr std::uint16_t kSuppressThis = 0x0002;
inline constexpr std::uint16_t kPreloadArguments = 0x0004;
inline constexpr std::uint16_t kSuppressArguments = 0x0008;
inline constexpr std::uint16_t kPreloadSuper = 0x0010;
inline constexpr std::uint16_t kSuppressSuper = 0x0020;
inline constexpr std::uint16_t kPreloadRoot = 0x0040;
inline constexpr std::uint16_t kPreloadParent = 0x0080;
inline constexpr std::uint16_t kPreloadGlobal = 0x0100;

} // namespace lyr::avm1
