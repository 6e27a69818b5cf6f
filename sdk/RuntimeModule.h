// A named group of commands ("lyr.Application.Timer" and its methods). Its
// slots and data members keep the order of sdk/BinaryInterface.h: the runtime
// reads an extension instance's name and method map directly.
#pragma once

#include "sdk/BinaryInterface.h"
#include "sdk/ModuleMethod.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace lyr {

class RuntimeRegistry;

class RuntimeModule {
  public:
    using MethodMap = std::map<std::wstring, std::unique_ptr<ModuleMethod>, std::less<>>;

    RuntimeModule(std::wstring author, std::wstring version, std::wstring name);
    RuntimeModule(const RuntimeModule&) = delete;
    RuntimeModule& operator=(const RuntimeModule&) = delete;

    // Releases the methods with the base operation: a derived module whose
    // releaseMethods does more must call it from its own destructor.
    /* 0 */ virtual ~RuntimeModule();

    // Creates the method objects and adds them; false when the module cannot work.
    /* 1 */ virtual bool init() = 0;

    // Destroys every method object and empties the map.
    /* 2 */ virtual void releaseMethods();

    // Periodic work, called from the poll thread while the UI thread may be
    // running this module's methods.
    /* 3 */ virtual void tick();

    // Adds the method under its name() unless that name is taken; a rejected
    // method is destroyed. True when added.
    bool addMethod(std::unique_ptr<ModuleMethod> method);

    // Exact, case-sensitive lookup; null when absent.
    ModuleMethod* findMethod(std::wstring_view name) const;

    const std::wstring& author() const { return author_; }
    const std::wstring& version() const { return version_; }
    const std::wstring& name() const { return name_; }
    const MethodMap& methods() const { return methods_; }
    RuntimeRegistry* registry() const { return registry_; }
    void setRegistry(RuntimeRegistry* registry) { registry_ = registry; }

  protected:
    std::wstring author_;
    std::wstring version_;
    std::wstring name_;
    MethodMap methods_;
    RuntimeRegistry* registry_ = nullptr;
};

} // namespace lyr
