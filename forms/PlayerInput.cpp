/*
 * Maps a button mode to its action, and remembers a screensaver's first mouse position across
 * calls so later moves are judged against it.
 */
#include "forms/PlayerInput.h"

namespace lyr::forms {

ButtonAction buttonAction(int mode) {
    if (mode == ButtonSwallowed)
        return ButtonAction::Swallow;
    if (mode == ButtonDrag)
        return ButtonAction::Drag;
    return ButtonAction::PassOn;
}

bool ScreensaverMouse::movedAway(int x, int y) {
    if (!seen_) {
        seen_ = true;
        firstX_ = x;
        firstY_ = y;
        return false;
    }
    return x != firstX_ && y != firstY_;
}

} // namespace lyr::forms
