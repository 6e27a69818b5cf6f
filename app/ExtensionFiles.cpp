/*
 * Loads an extension file as a Windows module and returns an object that looks up its two plugin
 * entry points by export name. A file that fails to load gives null rather than an empty object,
 * so callers test the pointer before asking for entry points.
 */
#include "app/ExtensionFiles.h"

#include "common/win/CodeFile.h"
#include "common/win/UniqueHandle.h"

#include <windows.h>

namespace lyr::app {
namespace {

class LibraryFile final : public ExtensionFile {
  public:
    explicit LibraryFile(win::UniqueHmodule module) : module_(std::move(module)) {}
    GetNumPluginsFn numPlugins() override {
        return reinterpret_cast<GetNumPluginsFn>(export_(kGetNumPluginsExport));
    }
    GetPluginInstanceFn pluginInstance() override {
        return reinterpret_cast<GetPluginInstanceFn>(export_(kGetPluginInstanceExport));
    }

  private:
    // GetProcAddress returns null for a name the file does not export, so numPlugins and
    // pluginInstance can return a null function pointer that the caller must check.
    void* export_(const char* name) const {
        return reinterpret_cast<void*>(GetProcAddress(module_.get(), name));
    }
    win::UniqueHmodule module_;
};

class SystemExtensionFiles final : public ExtensionFiles {
  public:
    std::unique_ptr<ExtensionFile> load(const std::wstring& path) override {
        win::UniqueHmodule module(win::loadCodeFile(path));
        if (!module)
            return nullptr;
        return std::make_unique<LibraryFile>(std::move(module));
    }
};

} // namespace

std::unique_ptr<ExtensionFiles> makeExtensionFiles() {
    return std::make_unique<SystemExtensionFiles>();
}

} // namespace lyr::app
