// Where the kiosk tests find what the build made.
#pragma once

#include "payload/WholeFile.h"

#include <algorithm>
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

} // namespace lyr::test
