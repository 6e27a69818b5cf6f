// How a projector declares itself to the system's display scaling, as its
// application manifest says it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lyr::pack::exe {

enum class DpiAwareness { Unaware, System, PerMonitor };

// The project file's names: "unaware", "system", "perMonitor".
std::optional<DpiAwareness> dpiAwarenessFromName(std::string_view name);
const char* dpiAwarenessName(DpiAwareness awareness);

// The manifest with its DPI declaration set to `awareness`: any dpiAware and
// dpiAwareness elements are taken out and one windowsSettings declaration is
// added before the closing assembly tag; every other byte stays as it was.
// Nothing when the text has no closing assembly tag, or a DPI element that
// is not closed.
std::optional<std::string> withDpiAwareness(std::string_view manifest, DpiAwareness awareness);
// What the manifest declares; a manifest without a declaration is unaware.
DpiAwareness declaredDpiAwareness(std::string_view manifest);

} // namespace lyr::pack::exe
