// "lyr.Application": forms at run time, the application's windows, its end,
// and the commands that reach outside the windows (command line, environment,
// protected values, printing, speech, program path).
#pragma once

#include "modules/ModuleConventions.h"

#include <windows.h>

#include <string>

namespace lyr::modules {

class ModuleHost;

class ApplicationModule final : public BuiltInModule {
  public:
    explicit ApplicationModule(ModuleHost& host);
    bool init() override;

  private:
    std::wstring createForm(const ArgumentList& arguments);
    std::wstring formNames() const;
    void switchFullScreen(const std::wstring& request);
    void exitApplication(const ArgumentList& arguments);
    std::wstring isMinimized() const;

    ModuleHost& host_;
    bool fullScreen_ = false;
    LONG_PTR windowedStyle_ = 0;
    RECT windowedRect_{};
};

} // namespace lyr::modules
