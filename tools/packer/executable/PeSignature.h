// Where an executable's Authenticode signature lies: the certificate table
// named by the security entry of the optional header's data directories,
// whose "address" is a file offset. Signing tools append the table at the end
// of the file, so whatever precedes it (a payload included) is signed.
#pragma once

#include "common/bytes/LeBytes.h"

#include <optional>

namespace lyr::pack::exe {

struct CertificateTable {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// Nothing when the bytes are not a PE file; a table of size 0 when the file
// is not signed.
std::optional<CertificateTable> readCertificateTable(bytes::ByteSpan file);

} // namespace lyr::pack::exe
