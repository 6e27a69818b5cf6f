#include "modules/BuiltInModules.h"

#include "bridge/RuntimeRegistry.h"
#include "forms/FormsApp.h"
#include "modules/ModuleHost.h"
#include "modules/application/ApplicationModule.h"
#include "modules/kiosk/KioskModule.h"
#include "modules/library/LibraryModule.h"
#include "modules/screensaver/ScreensaverModule.h"
#include "modules/timer/TimerModule.h"

namespace lyr::modules {

bool BuiltInModules::add(ModuleHost& host, std::unique_ptr<RuntimeModule> module) {
    if (!module->init())
        return false;
    host.registry().addModule(module->name(), module.get());
    modules_.push_back(std::move(module));
    return true;
}

bool BuiltInModules::registerAll(ModuleHost& host, int startMode) {
    if (!add(host, std::make_unique<ApplicationModule>(host)))
        return false;
    if (startMode == forms::kStartModeKiosk &&
        !add(host, std::make_unique<KioskModule>([&host] { return host.prepareKioskLibrary(); },
                                                 host.workspaceDirectory())))
        return false;
    if (!add(host, std::make_unique<LibraryModule>(host)))
        return false;
    if (startMode == forms::kStartModeScreensaver &&
        !add(host, std::make_unique<ScreensaverModule>()))
        return false;
    return add(host, std::make_unique<TimerModule>(host.registry()));
}

void BuiltInModules::release() {
    for (auto& module : modules_)
        module->releaseMethods();
}

} // namespace lyr::modules
