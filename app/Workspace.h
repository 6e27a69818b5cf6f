// The per-run workspace directory under the user's temporary folder: the
// player's movie files, extension modules and other files written at run time
// live there, and it is removed at exit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lyr::app {

// Mixes the clock with the process and thread ids so two projectors started
// together get different names.
uint32_t workspaceValue(uint32_t timeMs, uint32_t processId, uint32_t threadId);

// "wrd%x.~lk" of the value.
std::wstring workspaceName(uint32_t value);

// Creates tempPath (ending in a backslash) + the name of the value. Nothing
// when the directory exists already or cannot be made.
std::optional<std::wstring> createWorkspace(const std::wstring& tempPath, uint32_t value);

// Creates tempPath + the name of firstValue; when that name is taken (left by
// a crashed run, or two runs whose values collide) tries fresh values, at most
// kWorkspaceAttempts names in all. Nothing when none could be made.
inline constexpr int kWorkspaceAttempts = 16;
std::optional<std::wstring> createFreshWorkspace(const std::wstring& tempPath, uint32_t firstValue);

// Creates the workspace of this process in the user's temporary folder.
std::optional<std::wstring> createProcessWorkspace();

// Deletes the files of the workspace, then the directory with whatever is left.
void removeWorkspace(const std::wstring& directory);

} // namespace lyr::app
