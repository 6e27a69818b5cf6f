// The Windows side of the bridge's platform interfaces.
#pragma once

namespace lyr::app {

// Gives the runtime registry the system helper's message box, the debugger
// output and the facts of this process.
void installBridgePlatform();

} // namespace lyr::app
