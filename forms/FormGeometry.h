// The size and position arithmetic of live form windows: size limits, the
// centred fixed movie area, the screen edges a window reaches and window
// drags. Portable: rectangles are passed in as numbers.
#pragma once

namespace lyr::forms {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// Left, top, right, bottom, as the system's rectangles.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// An extent of `inner` centred in `outer`, each half truncated on its own
// (so odd sizes land a pixel off the exact centre, as movies expect).
Point centredIn(Size outer, Size inner);

// The movie's size limits of a window's outer size. Within each axis the
// minimum is checked first: a maximum below the minimum only applies to a
// size that is not below the minimum.
struct SizeLimits {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};
Size limitedSize(Size size, const SizeLimits& limits);

// The edges of the work area a window touches or passes.
struct EdgeHits {
    bool left = false, right = false, top = false, bottom = false;
    bool operator==(const EdgeHits&) const = default;
};
EdgeHits edgesReached(const Box& window, const Box& workArea);

// A window drag by the mouse inside the player: the anchor is taken at the
// press (the player's screen position and the mouse within it), and each
// move puts the window where the mouse has carried it since.
struct DragAnchor {
    int startX = 0, startY = 0;        // the press, on the screen
    int playerLeft = 0, playerTop = 0; // the player at the press
};
DragAnchor dragAnchor(const Box& player, Point mouse);
Point draggedWindowOrigin(const DragAnchor& anchor, const Box& window, Point mouse);

} // namespace lyr::forms
