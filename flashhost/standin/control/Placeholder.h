// What the stand-in shows for a movie: the background colour (left out in
// transparent window mode, where only the drawn parts belong to the player),
// a dotted frame where the stage lies after scale and align modes, and the
// movie's header data.
#pragma once

#include "flashhost/standin/PlayerCore.h"

#include <windows.h>

namespace lyr::flash {

void paintPlaceholder(HDC dc, const RECT& area, const PlayerCore& core, bool fillBackground);

} // namespace lyr::flash
