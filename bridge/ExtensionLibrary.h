// One loaded extension file and the module instances it supplied. The
// registry owns these records; destroying one unloads its file.
#pragma once

#include <vector>

namespace lyr {

class RuntimeModule;

class ExtensionLibrary {
  public:
    virtual ~ExtensionLibrary() = default;

    // The file's module instances in index order; they live inside the file.
    virtual const std::vector<RuntimeModule*>& instances() const = 0;
};

} // namespace lyr
