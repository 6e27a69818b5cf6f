// Extension files on Windows, loaded by full path; their own dependencies are
// looked for beside them and in the system folder only.
#pragma once

#include "bridge/BridgePlatform.h"

#include <memory>

namespace lyr::app {

std::unique_ptr<ExtensionFiles> makeExtensionFiles();

} // namespace lyr::app
