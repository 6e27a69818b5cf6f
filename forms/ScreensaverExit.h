// Ending a screensaver on the user's input. The screensaver's own window ends
// the screensaver on a mouse move, so the form sends it one when a key press
// or the mouse (as chosen by the movie) says the user is back.
#pragma once

#include "forms/PlayerInput.h"

#include <windows.h>

namespace lyr::forms {

class ScreensaverExit {
  public:
    // `window` is the window the screensaver plays in, or null.
    explicit ScreensaverExit(HWND window) : window_(window) {}

    HWND window() const { return window_; }
    void setKeyPressExits(bool on) { keyPressExits_ = on; }
    void setMouseMoveExits(bool on) { mouseMoveExits_ = on; }

    // The player's input, told only while the program runs as a screensaver.
    void keyPressed();
    void mouseMoved();
    void buttonPressed();

  private:
    void end();

    const HWND window_;
    bool keyPressExits_ = false;
    bool mouseMoveExits_ = true;
    ScreensaverMouse mouse_;
};

} // namespace lyr::forms
