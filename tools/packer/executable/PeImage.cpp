/*
 * Reads the machine field and the DLL flag from a PE file's COFF header, and turns a machine
 * number into text for messages. Each read goes through le16/le32, and an empty result from any of
 * them ends the parse with nothing.
 */
#include "tools/packer/executable/PeImage.h"

#include <cstdio>

namespace lyr::pack::exe {

std::optional<PeImage> readPeImage(bytes::ByteSpan file) {
    if (file.size() < 2 || file[0] != 'M' || file[1] != 'Z')
        return std::nullopt;
    const auto pe = bytes::le32(file, 0x3C);
    if (!pe)
        return std::nullopt;
    const auto signature = bytes::le32(file, *pe);
    const auto machine = bytes::le16(file, std::uint64_t(*pe) + 4);
    const auto characteristics = bytes::le16(file, std::uint64_t(*pe) + 22);
    if (!signature || *signature != 0x00004550 || !machine || !characteristics)
        return std::nullopt;
    return PeImage{*machine, (*characteristics & 0x2000) != 0};
}

std::string machineName(std::uint16_t machine) {
    switch (machine) {
    case kMachineI386:
        return "32-bit (i386)";
    case kMachineAmd64:
        return "64-bit (x86-64)";
    default: {
        char text[32];
        // Any other machine prints as four zero-padded hexadecimal digits: 0x1C0 gives "for
        // machine 0x01C0".
        std::snprintf(text, sizeof text, "for machine 0x%04X", unsigned(machine));
        return text;
    }
    }
}

} // namespace lyr::pack::exe
