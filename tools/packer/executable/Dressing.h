// What a project asks of the projector executable itself, beside its
// payload: its icon, its version resource, its DPI declaration and its
// options (where the player control may come from, the extension files
// beside it). These live in the project file only; the settings record does
// not carry them.
#pragma once

#include "tools/packer/executable/DpiManifest.h"
#include "tools/packer/executable/ResourceStore.h"
#include "tools/packer/executable/VersionResource.h"

#include "common/image/IconFile.h"
#include "payload/ExecutableOptions.h"
#include "resources/ResourceIds.h"

namespace lyr::pack::exe {

// The runtime's application icon group: the window class, the taskbar and
// the tray show it.
inline constexpr std::uint16_t kAppIconGroup = IDI_APP;
inline constexpr std::uint16_t kVersionName = 1;
inline constexpr std::uint16_t kManifestName = 1;
inline constexpr std::uint16_t kOptionsName = IDR_EXECUTABLE_OPTIONS;

struct Dressing {
    std::optional<std::vector<image::IconImage>> icon;
    std::optional<VersionInfo> versionInfo;
    std::optional<DpiAwareness> dpiAware;
    std::optional<payload::ExecutableOptions> options;

    bool empty() const { return !icon && !versionInfo && !dpiAware && !options; }
};

// The resource changes that dress the executable seen through `source`;
// nothing, with `error` naming the field, when the executable cannot take
// them. Images of the old icon that no other group uses are removed.
std::optional<ResourceEdits> planDressing(const ResourceSource& source, const Dressing& dressing,
                                          FieldError& error);

// What the executable carries now, in the shape of a Dressing (the icon as
// its group's entries).
struct DressingView {
    std::optional<std::vector<image::GroupEntry>> icon;
    std::optional<VersionInfo> versionInfo;
    DpiAwareness dpiAware = DpiAwareness::Unaware;
    // Nothing when the executable's options resource is missing or damaged.
    std::optional<payload::ExecutableOptions> options;
};
DressingView viewDressing(const ResourceSource& source);

} // namespace lyr::pack::exe
