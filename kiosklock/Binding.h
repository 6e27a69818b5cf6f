// A caller's view of the locking library: the library loaded from a file and
// its entry points resolved by name, in table order.
#pragma once

#include "common/win/CodeFile.h"
#include "common/win/UniqueHandle.h"
#include "kiosklock/EntryPoints.h"

#include <windows.h>

#include <string>

namespace kiosklock {

class Binding {
  public:
#define KIOSKLOCK_POINTER(name, parameters, arguments)                                             \
    using name##Fn = int(WINAPI*) parameters;                                                      \
    name##Fn name = nullptr;
    KIOSKLOCK_ENTRY_POINTS(KIOSKLOCK_POINTER)
#undef KIOSKLOCK_POINTER

    Binding() = default;
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    ~Binding() {
        unload();
    }

    // Loads the file and resolves the entry points in table order. False
    // when the file does not load, or at the first entry point missing; the
    // library then stays loaded until unload.
    bool load(const std::wstring& path) {
        unload();
        module_.reset(lyr::win::loadCodeFile(path));
        if (!module_)
            return false;
#define KIOSKLOCK_RESOLVE(name, parameters, arguments)                                             \
    name =                                                                                         \
        reinterpret_cast<name##Fn>(reinterpret_cast<void*>(GetProcAddress(module_.get(), #name))); \
    if (name == nullptr)                                                                           \
        return false;
        KIOSKLOCK_ENTRY_POINTS(KIOSKLOCK_RESOLVE)
#undef KIOSKLOCK_RESOLVE
        return true;
    }

    bool loaded() const {
        return static_cast<bool>(module_);
    }

    // Has the library put back every lock (wlExit) before it is freed: the
    // keys are locked by a thread that keeps the library loaded until then.
    void unload() {
        if (wlExit != nullptr)
            wlExit();
#define KIOSKLOCK_CLEAR(name, parameters, arguments) name = nullptr;
        KIOSKLOCK_ENTRY_POINTS(KIOSKLOCK_CLEAR)
#undef KIOSKLOCK_CLEAR
        module_.reset();
    }

  private:
    lyr::win::UniqueHmodule module_;
};

} // namespace kiosklock
