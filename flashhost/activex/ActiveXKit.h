// The kit that hosts the player control: finds the control (a control file
// beside the executable, then the registered one), checks that it can be
// activated in place, serves the players' URL requests through a namespace
// handler, and makes player windows (AxPlayer).
//
//   std::wstring report;
//   auto kit = lyr::flash::createPlayerKit(instance, exeFolder,
//                                          ControlSources::FileThenRegistered, report);
//   if (!kit) { show report; return -1; }
//   auto player = kit->createPlayer({.parent = form, .rect = client});
#pragma once

#include "flashhost/FlashHost.h"
#include "flashhost/activex/PlayerControl.h"

#include <memory>
#include <string>

namespace lyr::flash {

// A kit for that control; null with `why` set when the control cannot be
// activated in place (a player is made and destroyed again to find out).
std::unique_ptr<FlashKit> createActiveXKit(HINSTANCE instance, PlayerControl control,
                                           std::wstring& why);

enum class ControlSources {
    FileThenRegistered, // the file kControlFileName in the folder, then the registered control
    RegisteredOnly,     // the registered control; no file is looked at
};

// The first control source that works. Without one: null, and `report`
// holds the message for the user, naming where it looked and what failed.
std::unique_ptr<FlashKit> createPlayerKit(HINSTANCE instance, const std::wstring& folder,
                                          ControlSources sources, std::wstring& report);

// The control hosted in a player window of the kit (a new reference), or
// null for other windows.
win::UniqueCom<IUnknown> hostedControl(HWND player);
// The player of a window of the kit, or null.
FlashHost* playerHost(HWND player);
// What the kit keeps of a player window: its host alpha and right-button pass-through.
int playerHostAlpha(HWND player);
bool playerPassesRightButton(HWND player);

} // namespace lyr::flash
