// Decisions of the form's subclass of its player window: what a mouse
// button's mode does with a press or release, and when the mouse has moved
// far enough to end a screensaver.
#pragma once

namespace lyr::forms {

// Per-button handling of mouse presses on the player.
enum ButtonMode : int {
    ButtonNormal = 0,    // reaches the player (left: also starts a window drag when enabled)
    ButtonSwallowed = 1, // not passed on (right release still opens the context menu)
    ButtonDrag = 2,      // moves the window while held
};

enum class ButtonAction {
    PassOn,  // the player gets the message
    Swallow, // nobody gets it
    Drag,    // a press starts a window drag, a release ends it
};

// The same for presses and releases; unknown modes pass on.
ButtonAction buttonAction(int mode);

// The first move only records where the mouse is; a later one ends the
// screensaver when the mouse has left that spot along both axes (movement
// along one axis only is not enough).
class ScreensaverMouse {
  public:
    bool movedAway(int x, int y);

  private:
    bool seen_ = false;
    int firstX_ = 0, firstY_ = 0;
};

} // namespace lyr::forms
