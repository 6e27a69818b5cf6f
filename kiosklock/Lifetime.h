// Putting back what the library changed, on demand and when the library or
// the process goes away, crashes included. The log-on policies are not part
// of it: they are installed and removed explicitly.
#pragma once

namespace kiosklock {

// Keys, buttons, scan codes, hidden windows and desktop icons.
void restoreAll();

} // namespace kiosklock
