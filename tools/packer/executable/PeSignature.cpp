/*
 * Finds the certificate table by following the MZ header to the PE signature, then to the optional
 * header, then to data directory entry 4. It keeps "not a PE file" (nothing) apart from "not
 * signed" (a zero-size table).
 */
#include "tools/packer/executable/PeSignature.h"

namespace lyr::pack::exe {
namespace {

using bytes::ByteSpan;
using bytes::le16;
using bytes::le32;

constexpr std::uint32_t kPeSignature = 0x00004550; // "PE\0\0"
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint32_t kSecurityEntry = 4;
constexpr std::uint64_t kFileHeaderSize = 20;

} // namespace

std::optional<CertificateTable> readCertificateTable(ByteSpan file) {
    if (le16(file, 0) != 0x5A4D) { // "MZ"
        return std::nullopt;
    }
    const auto peAt = le32(file, 0x3C);
    if (!peAt || le32(file, *peAt) != kPeSignature) {
        return std::nullopt;
    }
    // The optional header follows the 4-byte signature and the 20-byte file header. Its size field
    // is at offset 16 of the file header.
    const std::uint64_t optional = std::uint64_t{*peAt} + 4 + kFileHeaderSize;
    const auto optionalSize = le16(file, *peAt + 4 + 16);
    const auto magic = le16(file, optional);
    if (!optionalSize || !magic || (*magic != kMagicPe32 && *magic != kMagicPe32Plus)) {
        return std::nullopt;
    }
    // The directory count and the directories follow the Windows-specific
    // fields, which are 8 bytes longer in PE32+.
    const std::uint64_t countAt = optional + (*magic == kMagicPe32Plus ? 108 : 92);
    const auto count = le32(file, countAt);
    if (!count) {
        return std::nullopt;
    }
    // Each directory entry is 8 bytes, so entry 4 starts 32 bytes after the count. Example: with
    // the PE signature at 0x80 in a PE32 file, the optional header is at 0x98, the count at 0xF4
    // and the security entry at 0x118.
    const std::uint64_t entry = countAt + 4 + 8 * kSecurityEntry;
    // Fewer than five directories, or an entry beyond the optional header's stated size, means
    // there is no security entry. This is reported as unsigned, not as an error.
    if (*count <= kSecurityEntry || entry + 8 > optional + *optionalSize) {
        return CertificateTable{};
    }
    const auto offset = le32(file, entry);
    const auto size = le32(file, entry + 4);
    if (!offset || !size) {
        return std::nullopt;
    }
    return CertificateTable{*offset, *size};
}

} // namespace lyr::pack::exe
