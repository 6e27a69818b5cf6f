/*
 * Moves a window with the mouse: a press records an anchor from the player's screen rectangle and
 * the mouse point within it. Each later move, while both enabled_ and dragging_ are set, places
 * the window through the geometry helpers.
 */
#include "forms/FormDrag.h"

namespace lyr::forms {
namespace {

Box windowBox(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

void FormDrag::anchor(HWND player, Point mouse) {
    anchor_ = dragAnchor(windowBox(player), mouse);
    dragging_ = true;
}

void FormDrag::leftPressed(HWND player, Point mouse) {
    if (!enabled_)
        return;
    anchor(player, mouse);
    SetCapture(player);
}

void FormDrag::leftReleased() {
    if (!dragging_)
        return;
    dragging_ = false;
    ReleaseCapture();
}

void FormDrag::dragButtonPressed(HWND player, Point mouse) {
    enable();
    anchor(player, mouse);
}

void FormDrag::dragButtonReleased() {
    disable();
    dragging_ = false;
}

void FormDrag::mouseMoved(HWND window, Point mouse) {
    if (!dragging_ || !enabled_)
        return;
    const Box now = windowBox(window);
    const Point to = draggedWindowOrigin(anchor_, now, mouse);
    // Width and height come from the current rectangle, so only the origin changes.
    MoveWindow(window, to.x, to.y, now.right - now.left, now.bottom - now.top, TRUE);
}

} // namespace lyr::forms
