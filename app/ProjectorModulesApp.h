// The application as the built-in modules see it.
#pragma once

namespace lyr::modules {
class ModuleHost;
}

namespace lyr::app {

// Serves the modules from the one ProjectorApp.
modules::ModuleHost& appModuleHost();

} // namespace lyr::app
