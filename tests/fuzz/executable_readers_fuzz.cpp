// Fuzzes the readers of what authors and executables hand the packer: icon
// files, icon groups, version resources, certificate tables, manifests and
// the import and export tables of PE files.
// The first byte picks the reader. Bad input may fail; it must never crash,
// hang or read outside the bytes.
#include "common/image/IconFile.h"
#include "tools/packer/executable/DpiManifest.h"
#include "tools/packer/executable/PeSignature.h"
#include "tools/packer/executable/PeTables.h"
#include "tools/packer/executable/VersionResource.h"

#include <cstddef>
#include <cstdint>

using namespace lyr::pack::exe;
using lyr::bytes::Bytes;
using lyr::bytes::ByteSpan;
using lyr::image::readIconFile;
using lyr::image::readIconGroup;
using lyr::image::writeIconGroup;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const ByteSpan bytes(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: {
        lyr::FieldError error;
        if (const auto images = readIconFile(bytes, "icon", error)) {
            std::vector<std::uint16_t> ids(images->size(), 1);
            const Bytes group = writeIconGroup(*images, ids);
            if (!readIconGroup(group) || readIconGroup(group)->size() != images->size()) {
                __builtin_trap();
            }
        }
        break;
    }
    case 1:
        (void)readIconGroup(bytes);
        break;
    case 2:
        // What is read back must write again.
        if (const auto info = readVersionResource(bytes)) {
            lyr::FieldError error;
            (void)writeVersionResource(*info, "versionInfo", error);
        }
        break;
    case 3:
        (void)readCertificateTable(bytes);
        break;
    case 4: {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        (void)declaredDpiAwareness(text);
        if (const auto dressed = withDpiAwareness(text, DpiAwareness::PerMonitor)) {
            if (declaredDpiAwareness(*dressed) != DpiAwareness::PerMonitor) {
                __builtin_trap();
            }
        }
        break;
    }
    case 5:
        (void)readPeTables(bytes);
        break;
    }
    return 0;
}
