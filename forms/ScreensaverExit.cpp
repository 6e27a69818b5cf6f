/*
 * Forwards the player's input as a mouse move to the screensaver window. Moves and button presses
 * obey the mouse setting, and keys obey their own.
 */
#include "forms/ScreensaverExit.h"

namespace lyr::forms {

void ScreensaverExit::keyPressed() {
    if (keyPressExits_)
        end();
}

void ScreensaverExit::mouseMoved() {
    if (!mouseMoveExits_)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (mouse_.movedAway(cursor.x, cursor.y))
        end();
}

void ScreensaverExit::buttonPressed() {
    if (mouseMoveExits_)
        end();
}

void ScreensaverExit::end() {
    if (window_)
        SendMessageW(window_, WM_MOUSEMOVE, 0, 0);
}

} // namespace lyr::forms
