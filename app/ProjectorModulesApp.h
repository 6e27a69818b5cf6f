// The application as the built-in modules see it.
#pragma once

namespace lyr::modules {
class ModulesApp;
}

namespace lyr::app {

// Serves the modules from the one ProjectorApp.
modules::ModulesApp& modulesApp();

} // namespace lyr::app
