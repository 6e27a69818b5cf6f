// The key and mouse-button lock: low-level hooks on a thread of the
// library's own, so that a host whose user-interface thread is busy does not
// let keys through (the system skips, and may remove, a low-level hook whose
// thread does not answer in time).
//
// The hook thread holds its own reference to the library and ends with
// FreeLibraryAndExitThread, so the library is never unmapped under it. It
// runs only while a rule or a scan-code mapping exists; releaseAll ends it.
#pragma once

#include <cstdint>

namespace kiosklock::keys {

// 1 when done; 0 when the hooks could not be installed (the rule is then
// not kept).
int disableKey(std::int32_t window, int virtualKey, int modifiers, bool disable);
bool isKeyDisabled(int virtualKey, int modifiers);
// The index-th disabled combination as virtual key | modifiers << 16, or -1.
int disabledKey(int index);
// The message sent or posted to a rule's window when its combination is
// swallowed (wParam: virtual key, lParam: modifiers); 0 sends nothing.
// Each returns the previous value.
int setSendMessage(int message);
int setPostMessage(int message);
std::intptr_t setCallback(std::intptr_t callback);
int mapScancode(int from, int to);
// Clears every rule and mapping and ends the hook thread.
void releaseAll();
// Forgets the notification settings too.
void forgetNotifications();

} // namespace kiosklock::keys
