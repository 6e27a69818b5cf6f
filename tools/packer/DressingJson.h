// The project file's `icon`, `versionInfo`, `dpiAware`, `playerControl` and
// `extensionsBeside` fields (see tools/README.md), read into a Dressing, and what an executable
// carries, written back in the same shape for `inspect`.
#pragma once

#include "tools/packer/executable/Dressing.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace lyr::pack {

// Takes these fields out of `project` (so the settings reader does not
// see them) into `dressing`; an icon path is read relative to `baseDir`.
// Every problem names its field; nothing is kept on failure.
bool takeDressing(nlohmann::ordered_json& project, const std::filesystem::path& baseDir,
                  exe::Dressing& dressing, FieldError& error);

nlohmann::ordered_json dressingToJson(const exe::DressingView& view);

} // namespace lyr::pack
