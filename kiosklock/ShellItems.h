// Hiding and showing the shell's own windows: the taskbar, the Start button,
// the desktop, the notification area, the clock and the desktop icons. Only
// windows that were visible and were hidden here are shown again.
#pragma once

namespace kiosklock::items {

// 1 when the item code is known (whether or not the shell has that window
// right now), 0 otherwise.
int disableItem(int item, bool disable);
bool isItemDisabled(int item);

// The desktop icons as one layer (index kAllDesktopIcons); single icons live
// in the shell's list view in another process and are not handled: 0.
int disableDesktopIcon(int index, bool disable);
// The number of icons on the desktop, -1 without a desktop list view.
int desktopIconCount();
void restoreDesktopIcons();

// Shows everything hidden here. `tryOnly` is for the ending and crashing
// process: the lock is only tried, and the windows are shown regardless.
void restoreAll(bool tryOnly = false);

} // namespace kiosklock::items
