// The stand-in control of this build (its file, passed by the build as a
// Unix path that Wine shows under drive Z:) and a kit that hosts it from
// that file, as a projector hosts a control shipped beside it.
#pragma once

#include "flashhost/activex/ActiveXKit.h"

#include <filesystem>
#include <memory>
#include <string>

namespace lyr::test {

// A file of the build tree, which the build names by its Unix path.
inline std::filesystem::path buildTreeFile(const std::string& unixPath) {
    return std::filesystem::path(L"Z:" + std::wstring(unixPath.begin(), unixPath.end()))
        .make_preferred();
}

inline std::filesystem::path standInControlFile() {
    return buildTreeFile(LYR_STANDIN_CONTROL);
}

// Null when the control cannot be loaded or activated; `why` says why.
inline std::unique_ptr<flash::FlashKit> standInKit(std::wstring* why = nullptr) {
    std::wstring reason;
    std::unique_ptr<flash::FlashKit> kit;
    if (auto control = flash::loadControlFile(standInControlFile().wstring(), reason))
        kit = flash::createActiveXKit(GetModuleHandleW(nullptr), std::move(*control), reason);
    if (why)
        *why = reason;
    return kit;
}

} // namespace lyr::test
