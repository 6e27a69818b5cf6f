// What a test harness asks of the stand-in player through the environment.
#pragma once

#include <optional>
#include <string>

namespace lyr::flash {

// The transcript file named by LYR_PLAYER_TRANSCRIPT, if any. A test harness
// on Linux may give a Unix path; under Wine it becomes the drive path Wine
// maps it to.
std::optional<std::wstring> transcriptPath();

// The named event in LYR_PLAYER_FRAME_EVENT, if any: the player sets it when
// a movie's first frame runs its script actions (the transcript's "frame 1"),
// so that a harness can wait for that moment without reading the transcript.
std::optional<std::wstring> frameEventName();

// Whether LYR_PLAYER_FORGET_ANSWERS is set: the player then keeps no record
// of the answers it was given.
bool forgetAnswers();

} // namespace lyr::flash
