// Facts about the system and the few actions on it that need no state of
// the library.
#pragma once

namespace kiosklock::sys {

// major << 8 | minor of the running Windows, as the kernel reports it (the
// compatibility layer's answer would depend on the host's manifest).
int windowsVersion();
bool isAdmin();
// The toggle state of Caps, Num and Scroll Lock; for other keys whether
// the key is down.
int keyState(int virtualKey);
// Sets a lock key's toggle state by pressing it; 0 for other keys.
int setKeyState(int virtualKey, bool on);
// ExitWindowsEx with the flags, taking the shut-down privilege when the
// flags shut down, restart or power off.
int exitWindows(int flags);

} // namespace kiosklock::sys
