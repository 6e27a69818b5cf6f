// Pictures for windows: bitmap files through our reader, PNG files through
// the system's imaging component with their transparency kept.
#include "common/win/PictureBitmap.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/PngBytes.h"

#include <gtest/gtest.h>

namespace lyr::win {
namespace {

TEST(PictureBitmap, PngKeepsItsTransparencyPremultiplied) {
    const auto png = test::pngBytes(3, 1, {0xFFFF0000, 0x0000FF00, 0x800000FF});
    const auto picture = decodePicture(png);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->hasAlpha);
    ASSERT_EQ(picture->width, 3);
    ASSERT_EQ(picture->height, 1);
    EXPECT_EQ(picture->at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(picture->at(1, 0), 0u) << "fully transparent reads as black";
    // Pixels are 0xAARRGGBB. The half-transparent blue comes back premultiplied: 0xFF scaled by
    // 0x80/0xFF is about 0x80, with one step allowed for rounding.
    EXPECT_EQ(picture->at(2, 0) >> 24, 0x80u);
    EXPECT_NEAR(static_cast<int>(picture->at(2, 0) & 0xFF), 0x80, 1);

    auto damaged = png;
    // A PNG cut to half its length must not decode.
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(decodePicture(damaged));
}

TEST(PictureBitmap, BitmapFilesAndOthers) {
    const auto bmp = test::bmp24(2, 1, {0x102030, 0});
    const auto picture = decodePicture(bmp);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->hasAlpha);
    // A 24-bit bitmap has no alpha, so its pixels read back fully opaque: 0x102030 becomes
    // 0xFF102030.
    EXPECT_EQ(picture->at(0, 0), 0xFF102030u);

    // A GIF header and empty input both give no picture.
    const std::uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_FALSE(decodePicture(gif));
    EXPECT_FALSE(decodePicture({}));
}

TEST(PictureBitmap, BitmapHoldsThePixelsTopFirst) {
    image::Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.pixels = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    UniqueHbitmap bitmap = bitmapFromPicture(picture);
    ASSERT_TRUE(bitmap);
    UniqueHdc dc(CreateCompatibleDC(nullptr));
    SelectedObject selected(dc.get(), bitmap.get());
    // The list is row by row, top row first. Red, the third value, showing at y = 1 proves the
    // bitmap keeps that order.
    EXPECT_EQ(GetPixel(dc.get(), 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc.get(), 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc.get(), 0, 1), RGB(255, 0, 0));
}

} // namespace
} // namespace lyr::win
