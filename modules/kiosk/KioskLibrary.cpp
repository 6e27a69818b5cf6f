/*
 * Writes the kiosk library image into the workspace, loads and binds it, and keeps in ready_
 * whether the binding may be handed out.
 */
#include "modules/kiosk/KioskLibrary.h"

#include "payload/WholeFile.h"

namespace lyr::modules {

bool KioskLibrary::prepare(std::span<const std::uint8_t> image, const std::wstring& workspace) {
    // Cleared first so a failed retry hides an earlier binding.
    ready_ = false;
    if (image.empty())
        return false;
    const std::wstring path = workspace + L"\\" + kKioskLibraryFileName;
    if (!payload::writeWholeFile(path, image))
        return false;
    ready_ = binding_.load(path);
    return ready_;
}

void KioskLibrary::unload() {
    ready_ = false;
    binding_.unload();
}

} // namespace lyr::modules
