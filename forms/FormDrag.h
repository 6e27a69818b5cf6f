// Moving a form with the mouse on its player. While dragging is on (turned on
// by the movie, or while a button in drag mode is held), a press anchors the
// mouse to the window and later moves carry the window along.
#pragma once

#include "forms/FormGeometry.h"

#include <windows.h>

namespace lyr::forms {

class FormDrag {
  public:
    void enable() { enabled_ = true; }
    void disable() { enabled_ = false; }

    // A left press that reaches the player: anchors a drag when dragging is
    // on, and keeps the mouse on the player until the release.
    void leftPressed(HWND player, Point mouse);
    void leftReleased();
    // A press of a button in drag mode turns dragging on for its drag; the
    // release turns it off again, also when the movie had turned it on.
    void dragButtonPressed(HWND player, Point mouse);
    void dragButtonReleased();
    void mouseMoved(HWND window, Point mouse);

  private:
    void anchor(HWND player, Point mouse);

    bool enabled_ = false;
    bool dragging_ = false;
    DragAnchor anchor_;
};

} // namespace lyr::forms
