// Where the kiosk tests find what the build made, and damaged copies of it.
#pragma once

#include "payload/WholeFile.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace lyr::test {

// A Unix path of the build as Wine shows it (drive Z:).
inline std::wstring buildPath(const char* unixPath) {
    const std::string path = unixPath;
    std::wstring out = L"Z:" + std::wstring(path.begin(), path.end());
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

inline payload::Bytes recordingLibrary() {
    return payload::readWholeFile(buildPath(LYR_KIOSKLOCK_RECORDING_DLL))
        .value_or(payload::Bytes{});
}

inline payload::Bytes lockingLibrary() {
    return payload::readWholeFile(buildPath(LYR_KIOSKLOCK_DLL)).value_or(payload::Bytes{});
}

// Turns one exported name into another of the same length in a copy of the
// image: the library then lacks that entry point.
inline payload::Bytes withoutExport(payload::Bytes image, const std::string& name) {
    const std::string needle = name + '\0';
    auto at = std::search(image.begin(), image.end(), needle.begin(), needle.end());
    for (; at != image.end(); at = std::search(at + 1, image.end(), needle.begin(), needle.end()))
        *(at + static_cast<std::ptrdiff_t>(name.size()) - 1) = '_';
    return image;
}

} // namespace lyr::test
