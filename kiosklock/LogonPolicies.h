// What stands in for a replacement log-on component: the secure-attention
// sequence (Ctrl+Alt+Del) cannot be caught by any program, so the library
// takes what it offers away instead, through the current user's policies:
// the task manager, locking the computer, logging off and changing the
// password. The values found before are kept under the library's own key
// and put back on removal; "installed" means that record exists.
//
// These are the one change that outlives the process: they are installed
// and removed explicitly.
#pragma once

namespace kiosklock::logon {

// 1 when installed (or already installed), 0 on a registry failure (what
// was written is then taken back).
int install();
// 1 when removed (or not installed), 0 on a registry failure.
int uninstall();
bool installed();

} // namespace kiosklock::logon
