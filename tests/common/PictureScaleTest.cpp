/*
 * Checks nearest-pixel stretching of a 2x2 picture holding 1, 2, 3, 4. Each case lists the
 * expected pixels row by row, and bad target sizes or an empty source must give no picture.
 */
#include "common/image/PictureScale.h"

#include <gtest/gtest.h>

namespace lyr::image {
namespace {

Picture twoByTwo() {
    Picture p;
    p.width = 2;
    p.height = 2;
    p.hasAlpha = true;
    p.pixels = {1, 2, 3, 4};
    return p;
}

TEST(PictureScale, StretchesByNearestPixel) {
    struct Case {
        int width, height;
        std::vector<std::uint32_t> pixels;
    } cases[] = {
        {4, 2, {1, 1, 2, 2, 3, 3, 4, 4}},
        {1, 1, {1}},
        {3, 1, {1, 1, 2}},
        {2, 3, {1, 2, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The expected values match taking source column x*2/width and row y*2/height, rounded
        // down. For 3x1, columns 0, 1, 2 map to 0, 0, 1, which gives 1, 1, 2.
        const auto out = stretched(twoByTwo(), c.width, c.height);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixels, c.pixels) << c.width << "x" << c.height;
        EXPECT_TRUE(out->hasAlpha);
    }
    // Zero and negative sizes fail. An oversized width alone fails, and so does an oversized area.
    for (auto [w, h] : {std::pair{0, 1}, {1, -1}, {40000, 1}, {30000, 30000}})
        EXPECT_FALSE(stretched(twoByTwo(), w, h)) << w << "x" << h;
    EXPECT_FALSE(stretched(Picture{}, 2, 2));
}

} // namespace
} // namespace lyr::image
