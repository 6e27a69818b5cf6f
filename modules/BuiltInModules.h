// The modules this runtime answers itself, registered at start-up in their
// fixed order: Application, Kiosk (kiosk projects), Library, Screensaver
// (screensaver projects), Timer. The application owns them for the rest of
// the run; the registry only refers to them.
#pragma once

#include "sdk/RuntimeModule.h"

#include <memory>
#include <vector>

namespace lyr::modules {

class ModulesApp;

class BuiltInModules {
  public:
    BuiltInModules() = default;
    BuiltInModules(const BuiltInModules&) = delete;
    BuiltInModules& operator=(const BuiltInModules&) = delete;
    ~BuiltInModules() { release(); }

    // Runs each module's init and adds it to the application's registry;
    // `startMode` is the project's (payload::StartMode). False when a module
    // cannot start; registration stops there and start-up fails.
    bool registerAll(ModulesApp& app, int startMode);

    // Releases every module's commands (and stops the timers). Runs at
    // shutdown before the forms go; safe to call more than once.
    void release();

  private:
    bool add(ModulesApp& app, std::unique_ptr<RuntimeModule> module);

    std::vector<std::unique_ptr<RuntimeModule>> modules_;
};

} // namespace lyr::modules
