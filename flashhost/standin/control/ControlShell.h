// A player control's COM side, around any engine (PlayerEngine.h): the OLE
// object, in-place activation (windowed, or windowless where the site allows
// it), the picture through IViewObject, the automation members through
// IDispatch, the events' connection point and IPersistStreamInit. The
// stand-in control and the relay control are this shell with their engines.
#pragma once

#include "flashhost/standin/control/PlayerEngine.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace lyr::flash {

// Makes a control around `engine` and answers `iid` of it. `moduleObjects`
// counts the module's live objects for its DllCanUnloadNow.
HRESULT createControlShell(std::unique_ptr<PlayerEngine> engine, std::atomic<long>& moduleObjects,
                           REFIID iid, void** out);

} // namespace lyr::flash
