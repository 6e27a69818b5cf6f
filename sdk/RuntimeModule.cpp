/*
 * Keeps a module's commands in a name-keyed map that owns the method objects. addMethod inserts a
 * method only under a free name, findMethod looks a name up without building a string, and
 * releaseMethods, which the destructor calls, destroys every method.
 */
#include "sdk/RuntimeModule.h"

namespace lyr {

RuntimeModule::RuntimeModule(std::wstring author, std::wstring version, std::wstring name)
    : author_(std::move(author)), version_(std::move(version)), name_(std::move(name)) {}

RuntimeModule::~RuntimeModule() {
    // Qualified, so this always runs the base version, including in the destructor where a derived
    // override is already gone.
    RuntimeModule::releaseMethods();
}

void RuntimeModule::releaseMethods() {
    methods_.clear();
}

void RuntimeModule::tick() {}

bool RuntimeModule::addMethod(std::unique_ptr<ModuleMethod> method) {
    if (!method)
        return false;
    std::wstring name = method->name();
    // On a duplicate name try_emplace leaves the map unchanged and does not consume the method, so
    // the rejected object is destroyed with the parameter.
    return methods_.try_emplace(std::move(name), std::move(method)).second;
}

ModuleMethod* RuntimeModule::findMethod(std::wstring_view name) const {
    const auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : it->second.get();
}

} // namespace lyr
