// Extension files on Windows: found with the system helper's file search and
// loaded by full path.
#pragma once

#include "bridge/BridgePlatform.h"

#include <memory>

namespace lyr::app {

std::unique_ptr<ExtensionFiles> makeExtensionFiles();

} // namespace lyr::app
