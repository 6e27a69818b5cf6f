// The stand-in control's private interface, for tests only: what a real
// player never offers (step a frame, hold the frame clock, read what it was
// told, act as an older player). The control answers QueryInterface for it;
// the helpers below reach it through a player window of the kit.
#pragma once

#include "flashhost/standin/PlayerCore.h"

#include <windows.h>
#include <unknwn.h>

namespace lyr::flash {

// {6F1C2A57-3B4E-4C8D-9E21-5A7B0C3D8E41}
inline constexpr IID kStandInPlayerIid = {
    0x6F1C2A57, 0x3B4E, 0x4C8D, {0x9E, 0x21, 0x5A, 0x7B, 0x0C, 0x3D, 0x8E, 0x41}};

struct IStandInPlayer : public IUnknown {
    // Shows the next frame now; TRUE when one was shown.
    virtual BOOL STDMETHODCALLTYPE step() = 0;
    // Runs (TRUE) or holds (FALSE) the frame clock.
    virtual void STDMETHODCALLTYPE autoPlay(BOOL on) = 0;
    // Valid until the next call into the control.
    virtual const PlayerState* STDMETHODCALLTYPE state() = 0;
    virtual void STDMETHODCALLTYPE actAsVersion(WORD major, WORD minor) = 0;
};

// The stand-in behind a player window of the kit; null for other players.
const PlayerState* standInState(HWND player);
bool standInStep(HWND player);
void standInAutoPlay(HWND player, bool on);
bool standInActAsVersion(HWND player, PlayerVersion version);

} // namespace lyr::flash
