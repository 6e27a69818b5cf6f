// The stand-in for the player kit: takes a player-code record instead of the
// player, and makes stand-in player windows (class "LyrFlashHost") that keep
// what they are told, read movie headers, paint a placeholder and play the
// scripts of test movies.
//
//   auto kit = lyr::flash::createStandInKit(instance);
//   if (!lyr::flash::loadPlayerCodeFromResource(*kit, nullptr)) return -1;
//   auto player = kit->createPlayer({.parent = form, .rect = client});
//   player->loadMovieFromMemory(bytes);
//
// The parent receives WM_NOTIFY kNotifyFlashCall for every external call of
// the movie and answers with answerFlashCall (FlashHost::setReturnValue).
// When the environment variable LYR_PLAYER_TRANSCRIPT names a file, every
// player appends its transcript there (format in Transcript.h).
#pragma once

#include "flashhost/FlashHost.h"
#include "flashhost/standin/PlayerCore.h"

#include <memory>

namespace lyr::flash {

inline constexpr wchar_t kStandInClassName[] = L"LyrFlashHost";

// Messages only the stand-in knows, for tests.
enum StandInMessage : UINT {
    kMsgStandInStep = 0x1680,     // shows the next frame now; returns 1 when one was shown
    kMsgStandInAutoPlay = 0x1681, // WPARAM 1 runs the frame clock, 0 stops it
    kMsgStandInState = 0x1682,    // returns the player's const PlayerState*
};

std::unique_ptr<FlashKit> createStandInKit(HINSTANCE instance);

// What the stand-in player window keeps; null for other windows. Valid until
// the next message to the window.
const PlayerState* standInState(HWND player);
bool standInStep(HWND player);
void standInAutoPlay(HWND player, bool on);

} // namespace lyr::flash
