// Where a new form window goes and how big its client area is, from the
// numbers of its definition. Portable: the screen size is passed in.
#pragma once

namespace lyr::forms {

// Units of a definition's position and size.
inline constexpr int kUnitPixels = 0;
inline constexpr int kUnitPercent = 1;

struct PlacementInput {
    bool centred = false;
    int positionUnit = kUnitPixels;
    int x = 0, y = 0;
    int sizeUnit = kUnitPixels;
    int width = 0, height = 0;
};

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
};

// A percentage of a screen extent. The factor is 0.01 held in single
// precision (0.0099999998, just below 0.01) and the product is truncated, so
// 50 percent of 1000 is 499; movies are laid out for exactly these numbers.
// Results beyond the int range are clamped.
int percentOf(int screenExtent, int percent);

// `screenWidth` and `screenHeight` are the client area of a full-screen window
// (SM_CXFULLSCREEN, SM_CYFULLSCREEN). A centred form is centred with its raw
// width and height, whatever the size unit. Units other than pixels and
// percent give 0.
Placement computePlacement(const PlacementInput& in, int screenWidth, int screenHeight);

} // namespace lyr::forms
