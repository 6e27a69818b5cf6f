// "lyr.Application.Screensaver": which input of a form ends the screensaver.
#pragma once

#include "modules/ModuleConventions.h"

namespace lyr::modules {

class ScreensaverModule final : public BuiltInModule {
  public:
    ScreensaverModule();
    bool init() override;
};

} // namespace lyr::modules
