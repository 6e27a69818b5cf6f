// Loading extension files into the registry.
#include "bridge/RuntimeRegistry.h"

#include "sdk/RuntimeModule.h"

namespace lyr {
namespace {

// The registry's record of one loaded file: the file, its two exports
// (looked up on first use, then kept) and its instances in index order.
class LoadedExtension final : public ExtensionLibrary {
  public:
    explicit LoadedExtension(std::unique_ptr<ExtensionFile> file) : file_(std::move(file)) {}
    ~LoadedExtension() override {
        // A borrowed file belongs to someone else, who unloads it.
        if (borrowed_)
            static_cast<void>(file_.release());
    }

    const std::vector<RuntimeModule*>& instances() const override { return instances_; }

    // Fills the instance list; false when the file cannot supply its
    // instances (a missing export, a count of -1, a null instance).
    bool collectInstances() {
        if (!numPlugins_)
            numPlugins_ = file_->numPlugins();
        if (!numPlugins_)
            return false;
        const std::int32_t count = numPlugins_();
        if (count == -1)
            return false;
        for (std::int32_t index = 0; index < count; ++index) {
            if (!pluginInstance_)
                pluginInstance_ = file_->pluginInstance();
            if (!pluginInstance_)
                return false;
            RuntimeModule* instance = pluginInstance_(index);
            if (instance == nullptr)
                return false;
            instances_.push_back(instance);
        }
        return true;
    }

  private:
    bool borrowed_ = false;
    std::unique_ptr<ExtensionFile> file_;
    GetPluginInstanceFn pluginInstance_ = nullptr;
    GetNumPluginsFn numPlugins_ = nullptr;
    std::vector<RuntimeModule*> instances_;
};

} // namespace

bool RuntimeRegistry::loadExtensionFiles(const std::vector<std::wstring>& paths) {
    if (paths.empty())
        return false;
    for (const std::wstring& path : paths) {
        if (!loadExtension(path))
            return false;
    }
    return startPolling();
}

bool RuntimeRegistry::loadExtension(const std::wstring& path) {
    std::unique_ptr<ExtensionFile> file = extensionFiles_->load(path);
    if (!file)
        return false;
    auto library = std::make_unique<LoadedExtension>(std::move(file));
    try {
        if (!library->collectInstances())
            return false;
        // Every instance is initialised before any is registered, so a
        // failing one leaves none of the file reachable.
        for (RuntimeModule* instance : library->instances()) {
            if (!instance->init())
                return false;
        }
        for (RuntimeModule* instance : library->instances()) {
            instance->setRegistry(this);
            addModule(instance->name(), instance);
        }
    } catch (...) {
        // Code from outside: a throwing init fails its file like a false one.
        return false;
    }
    addExtensionLibrary(std::move(library));
    return true;
}

} // namespace lyr
