/*
 * Pure arithmetic on plain numbers behind form sizing, centring, edge tests and mouse drags;
 * callers supply the rectangles and act on the results.
 */
#include "forms/FormGeometry.h"

namespace lyr::forms {

Point centredIn(Size outer, Size inner) {
    return {outer.width / 2 - inner.width / 2, outer.height / 2 - inner.height / 2};
}

Size limitedSize(Size size, const SizeLimits& limits) {
    // With min 200 and max 100, a value of 150 gives 200 and a value of 300 gives 100.
    const auto limit = [](int value, int least, int most) {
        if (value < least)
            return least;
        if (value > most)
            return most;
        return value;
    };
    return {limit(size.width, limits.minWidth, limits.maxWidth),
            limit(size.height, limits.minHeight, limits.maxHeight)};
}

EdgeHits edgesReached(const Box& window, const Box& workArea) {
    return {window.left <= workArea.left, window.right >= workArea.right,
            window.top <= workArea.top, window.bottom >= workArea.bottom};
}

DragAnchor dragAnchor(const Box& player, Point mouse) {
    return {player.left + mouse.x, player.top + mouse.y, player.left, player.top};
}

Point draggedWindowOrigin(const DragAnchor& anchor, const Box& window, Point mouse) {
    // A press on a player at (100,50) with the mouse at (10,5) anchors the start (110,55). With
    // the window at (90,40) and the mouse at (30,20), x is 90+30+100-110 = 110.
    return {window.left + mouse.x + anchor.playerLeft - anchor.startX,
            window.top + mouse.y + anchor.playerTop - anchor.startY};
}

} // namespace lyr::forms
