// "lyr.Application": forms at run time, the application's windows, its end,
// and the commands that reach outside the windows (command line, environment,
// protected values, printing, speech, program path).
#pragma once

#include "modules/ModuleConventions.h"

#include <windows.h>

#include <string>

namespace lyr::modules {

class ModulesApp;

class ApplicationModule final : public BuiltInModule {
  public:
    explicit ApplicationModule(ModulesApp& app);
    bool init() override;

  private:
    std::wstring createForm(const ArgumentList& arguments);
    std::wstring formNames() const;
    void switchFullScreen(const std::wstring& request);
    void exitApplication(const ArgumentList& arguments);
    std::wstring isMinimized() const;

    ModulesApp& app_;
    bool fullScreen_ = false;
    LONG_PTR windowedStyle_ = 0;
    RECT windowedRect_{};
};

} // namespace lyr::modules
