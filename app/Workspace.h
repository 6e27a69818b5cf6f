// The per-run workspace directory under the user's temporary folder: the
// player's movie files, extension modules and other files written at run time
// live there, and it is removed at exit.
//
// A run that is killed cannot remove its workspace, so every start removes
// the workspaces of runs that are gone. A run marks its workspace as alive by
// holding a lock file inside it open without sharing: the system closes that
// handle however the process ends, so a lock file that can be deleted belongs
// to a run that is gone, while a live run's lock refuses deletion. Process
// ids are not used: they are reused, and the name cannot carry one.
#pragma once

#include "common/win/UniqueHandle.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lyr::app {

struct Workspace {
    std::wstring directory;
    win::UniqueFile lock; // held open for the whole run
};

// Name of the lock file inside a workspace.
inline constexpr wchar_t kWorkspaceLockName[] = L"~run.lck";

// A workspace without a lock file is taken for a run that is gone only when
// nothing was written in it for this long: a run creates its lock right
// after its directory, and this covers one caught in between.
inline constexpr std::uint64_t kUnlockedWorkspaceGraceMs = 60 * 1000;

// Mixes the clock with the process and thread ids so two projectors started
// together get different names.
uint32_t workspaceValue(uint32_t timeMs, uint32_t processId, uint32_t threadId);

// "wrd%x.~lk" of the value.
std::wstring workspaceName(uint32_t value);

// Creates tempPath (ending in a backslash) + the name of the value, and its
// lock. Nothing when the directory exists already or cannot be made.
std::optional<Workspace> createWorkspace(const std::wstring& tempPath, uint32_t value);

// Creates tempPath + the name of firstValue; when that name is taken (left by
// a crashed run, or two runs whose values collide) tries fresh values, at most
// kWorkspaceAttempts names in all. Nothing when none could be made.
inline constexpr int kWorkspaceAttempts = 16;
std::optional<Workspace> createFreshWorkspace(const std::wstring& tempPath, uint32_t firstValue);

// Creates the workspace of this process in the user's temporary folder, then
// removes the workspaces left there by runs that are gone.
std::optional<Workspace> createProcessWorkspace();

// Removes every workspace in tempPath whose run is gone, except `keep`; the
// number removed.
int removeStaleWorkspaces(const std::wstring& tempPath, const std::wstring& keep);

// Deletes the files of the workspace, then the directory with whatever is left.
void removeWorkspace(const std::wstring& directory);
// Lets go of the lock first, so that the lock file goes with the rest.
void removeWorkspace(Workspace& workspace);

} // namespace lyr::app
