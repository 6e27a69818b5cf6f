// "lyr.Application.Library": the project's library files written to disk or
// handed to the movie as text.
#pragma once

#include "modules/ModuleConventions.h"

#include <string>

namespace lyr::modules {

class ModulesApp;

class LibraryModule final : public BuiltInModule {
  public:
    explicit LibraryModule(ModulesApp& app);
    bool init() override;

  private:
    // Every library file into the folder under its own name; names that would
    // leave the folder are skipped.
    void extractAll(const std::wstring& folder) const;

    ModulesApp& app_;
};

} // namespace lyr::modules
