/*
 * Turns a definition's position and size into pixels. Each number goes through its unit, either
 * pixels as given or a percentage of the matching screen extent. Centring replaces the position
 * with the one centredIn gives for the raw width and height.
 */
#include "forms/Placement.h"

#include "forms/FormGeometry.h"

#include <climits>

namespace lyr::forms {
namespace {

int inUnit(int unit, int value, int screenExtent) {
    if (unit == kUnitPixels)
        return value;
    if (unit == kUnitPercent)
        return percentOf(screenExtent, value);
    return 0;
}

} // namespace

int percentOf(int screenExtent, int percent) {
    constexpr float kPercentFactor = 0.01f;
    // The long double product is compared against the int limits before the cast. For example,
    // 1000 × 0.0099999998 × 50 comes to just under 500 and truncates to 499.
    const long double product = static_cast<long double>(screenExtent) *
                                static_cast<long double>(kPercentFactor) *
                                static_cast<long double>(percent);
    if (product >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (product <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(product); // truncates toward zero
}

Placement computePlacement(const PlacementInput& in, int screenWidth, int screenHeight) {
    Placement p;
    if (in.centred) {
        const Point at = centredIn({screenWidth, screenHeight}, {in.width, in.height});
        p.x = at.x;
        p.y = at.y;
    } else {
        p.x = inUnit(in.positionUnit, in.x, screenWidth);
        p.y = inUnit(in.positionUnit, in.y, screenHeight);
    }
    p.width = inUnit(in.sizeUnit, in.width, screenWidth);
    p.height = inUnit(in.sizeUnit, in.height, screenHeight);
    return p;
}

} // namespace lyr::forms
