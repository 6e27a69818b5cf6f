// The locking library of kiosk projects (kiosklock/), carried as the
// executable's BIN 140 resource: written into the workspace, loaded, and its
// 26 entry points bound by name. The application holds it for the run.
#pragma once

#include "kiosklock/Binding.h"

#include <cstdint>
#include <span>
#include <string>

namespace lyr::modules {

inline constexpr wchar_t kKioskLibraryFileName[] = L"dwlGina2.dll";

class KioskLibrary {
  public:
    // Writes `image` into the workspace, loads it and binds every entry point.
    // False for an empty image, a file that cannot be written whole, a
    // library that does not load, or one entry point missing (the library
    // then stays loaded until unload).
    bool prepare(std::span<const std::uint8_t> image, const std::wstring& workspace);

    // The bound entry points; null unless prepare succeeded.
    const kiosklock::Binding* entryPoints() const { return ready_ ? &binding_ : nullptr; }

    // Has the library put back every lock, then frees it; the workspace can
    // then be removed with the file.
    void unload();

  private:
    kiosklock::Binding binding_;
    bool ready_ = false;
};

} // namespace lyr::modules
