// The two functions an extension file (*.lyd) exports, by these names and
// with the compiler's default C calling convention (undecorated names on
// both Windows targets):
//
//   LYR_EXTENSION_EXPORT std::int32_t GetNumPlugins();
//   LYR_EXTENSION_EXPORT lyr::RuntimeModule* GetPluginInstance(std::int32_t index);
//
// GetNumPlugins answers how many module instances the file supplies (-1:
// the file cannot work); GetPluginInstance hands out the instance of an
// index from 0. The instances live inside the file, which owns them: the
// runtime never destroys one.
#pragma once

#include <cstdint>

namespace lyr {

class RuntimeModule;

inline constexpr const char* kGetNumPluginsExport = "GetNumPlugins";
inline constexpr const char* kGetPluginInstanceExport = "GetPluginInstance";

using GetNumPluginsFn = std::int32_t (*)();
using GetPluginInstanceFn = RuntimeModule* (*)(std::int32_t index);

} // namespace lyr

#define LYR_EXTENSION_EXPORT extern "C" __declspec(dllexport)
