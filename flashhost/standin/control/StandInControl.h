// The stand-in player as an in-process control: the control shell
// (ControlShell.h) around an engine that plays with PlayerCore, keeps a
// transcript and answers the private test interface of StandInPlayer.h.
#pragma once

#include <windows.h>

#include <atomic>

namespace lyr::flash {

// Objects alive in this module, for DllCanUnloadNow.
extern std::atomic<long> standInObjects;

HRESULT createStandInControl(REFIID iid, void** out);

} // namespace lyr::flash
