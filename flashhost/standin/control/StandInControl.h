// The stand-in player as an in-process control: the automation members and
// events of the real control (ids in flashhost/activex/ControlIds.h), in-place
// activation windowed or windowless, a picture through IViewObject, and the
// private test interface of StandInPlayer.h.
#pragma once

#include <windows.h>

#include <atomic>

namespace lyr::flash {

// Objects alive in this module, for DllCanUnloadNow.
extern std::atomic<long> standInObjects;

HRESULT createStandInControl(REFIID iid, void** out);

} // namespace lyr::flash
