// The COFF header of a Windows executable or DLL: which processor it is for
// and whether it is a DLL. The packer compares an extension's processor with
// the runtime's, since a projector loads only extensions of its own kind.
//
//   0x3C  u32 offset of the "PE\0\0" signature
//   +4    u16 machine      +22  u16 characteristics (0x2000: a DLL)
#pragma once

#include "common/bytes/LeBytes.h"

#include <optional>
#include <string>

namespace lyr::pack::exe {

inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;

struct PeImage {
    std::uint16_t machine = 0;
    bool dll = false;
};

// Nothing when the bytes have no MZ and PE headers.
std::optional<PeImage> readPeImage(bytes::ByteSpan file);

// "32-bit (i386)", "64-bit (x86-64)", or the machine number in hexadecimal.
std::string machineName(std::uint16_t machine);

} // namespace lyr::pack::exe
