/*
 * Builds the built-in modules, initialises each, registers it with the application's registry and
 * keeps ownership in modules_. Kiosk and Screensaver are created only for their start modes, and
 * the first module whose init fails ends the sequence with false.
 */
#include "modules/BuiltInModules.h"

#include "bridge/RuntimeRegistry.h"
#include "modules/ModulesApp.h"
#include "modules/application/ApplicationModule.h"
#include "modules/kiosk/KioskModule.h"
#include "modules/library/LibraryModule.h"
#include "modules/screensaver/ScreensaverModule.h"
#include "modules/timer/TimerModule.h"
#include "payload/ProjectSettings.h"

namespace lyr::modules {

// Registered under its own name only after init succeeds; a failed module is destroyed here and
// never reaches the registry.
bool BuiltInModules::add(ModulesApp& app, std::unique_ptr<RuntimeModule> module) {
    if (!module->init())
        return false;
    app.registry().addModule(module->name(), module.get());
    modules_.push_back(std::move(module));
    return true;
}

bool BuiltInModules::registerAll(ModulesApp& app, int startMode) {
    if (!add(app, std::make_unique<ApplicationModule>(app)))
        return false;
    if (startMode == payload::kStartKiosk &&
        !add(app, std::make_unique<KioskModule>([&app] { return app.prepareKioskLibrary(); },
                                                app.workspaceDirectory())))
        return false;
    if (!add(app, std::make_unique<LibraryModule>(app)))
        return false;
    if (startMode == payload::kStartScreensaver && !add(app, std::make_unique<ScreensaverModule>()))
        return false;
    return add(app, std::make_unique<TimerModule>(app.registry()));
}

// Also run by the destructor; each module's releaseMethods runs in registration order.
void BuiltInModules::release() {
    for (auto& module : modules_)
        module->releaseMethods();
}

} // namespace lyr::modules
