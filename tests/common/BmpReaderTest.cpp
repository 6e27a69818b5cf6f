// The bitmap reader: every accepted kind decodes to the right pixels, and a
// file whose headers lie is refused (run under the sanitizers, so a read
// outside the bytes fails the test too).
#include "common/image/BmpReader.h"
#include "tests/support/BmpBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace lyr::image {
namespace {

using test::bmpBytes;
using test::BmpSpec;
namespace field = test::bmp_field;

// Colours as 0xRRGGBB, the form the expected pixels use.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Sets the alpha byte of each expected colour to full, as the reader's pixels carry it even
// without an alpha channel; kRed becomes 0xFFFF0000.
std::vector<std::uint32_t> opaque(std::vector<std::uint32_t> rgb) {
    for (auto& p : rgb)
        p |= 0xFF000000u;
    return rgb;
}

// Fills only the size, depth and pixel bytes; every other field keeps BmpSpec's defaults.
BmpSpec layout(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
               std::vector<std::uint8_t> bits) {
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bitCount = bitCount;
    s.bits = std::move(bits);
    return s;
}

struct GoodCase {
    const char* what;
    BmpSpec layout;
    std::vector<std::uint32_t> pixels; // rows top first, 0xRRGGBB
};

// Several blocks change one spec and push it again. push_back copies it, so each case keeps the
// fields set before it: the 124-byte header case keeps height 2.
std::vector<GoodCase> goodCases() {
    std::vector<GoodCase> cases;
    {
        // Two rows, bottom row stored first; rows padded to four bytes.
        BmpSpec s = layout(2, 2, 24,
                           {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, /**/ 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0, 0});
        // Pixels are stored blue, green, red. The first stored row, red then blue, is the bottom
        // one, so the top row reads green then white.
        cases.push_back({"24 bits, bottom-up", s, {kGreen, kWhite, kRed, kBlue}});
        // A negative height reads the same bytes top-down, so red and blue come first.
        s.height = -2;
        cases.push_back({"24 bits, top-down", s, {kRed, kBlue, kGreen, kWhite}});
        s.height = 2;
        s.headerSize = 124;
        cases.push_back({"24 bits, 124-byte header", s, {kGreen, kWhite, kRed, kBlue}});
    }
    {
        // The leftmost pixel takes the highest bit, so the bits 1, 0, 1 give white, black, white.
        // The row is padded to four bytes.
        BmpSpec s = layout(3, 1, 1, {0b10100000, 0, 0, 0});
        s.palette = {0x000000, kWhite};
        cases.push_back({"1 bit", s, {kWhite, 0, kWhite}});
    }
    {
        // The high nibble comes first. 0x21 gives indexes 2 and 1, and the next byte's high nibble
        // gives 0, so the pixels are blue, green, red.
        BmpSpec s = layout(3, 1, 4, {0x21, 0x00, 0, 0});
        s.palette = {kRed, kGreen, kBlue};
        s.coloursUsed = 3;
        cases.push_back({"4 bits, short table", s, {kBlue, kGreen, kRed}});
    }
    {
        // Index 7 lies past the two-colour table and decodes as black rather than failing the
        // file.
        BmpSpec s = layout(2, 1, 8, {1, 7, 0, 0});
        s.palette = {kRed, kGreen};
        s.coloursUsed = 2;
        cases.push_back({"8 bits, index past the table reads black", s, {kGreen, 0}});
    }
    {
        // 5-5-5: red is 0x7C00, green 0x03E0.
        BmpSpec s = layout(2, 1, 16, {0x00, 0x7C, 0xE0, 0x03});
        cases.push_back({"16 bits, 5-5-5", s, {kRed, kGreen}});
        // Compression 3 takes explicit masks. 0xF800, stored as 00 F8, is full red; 0x001F, stored
        // as 1F 00, is full blue.
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
        s.bits = {0x00, 0xF8, 0x1F, 0x00};
        cases.push_back({"16 bits, 5-6-5 masks", s, {kRed, kBlue}});
        // A 56-byte header holds the masks inside itself instead of after a 40-byte header.
        s.headerSize = 56;
        cases.push_back({"16 bits, masks inside the header", s, {kRed, kBlue}});
    }
    {
        // The bytes are blue 0x30, green 0x20 and red 0x10, giving 0x102030; the fourth byte is
        // ignored.
        BmpSpec s = layout(1, 1, 32, {0x30, 0x20, 0x10, 0x99});
        cases.push_back({"32 bits, fourth byte unused", s, {0x102030}});
        s.compression = 3;
        // The pixel word is 0x99102030. The red mask 0xFF00 picks 0x20, green 0xFF0000 picks 0x10
        // and blue 0xFF000000 picks 0x99.
        s.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
        cases.push_back({"32 bits, masks", s, {0x201099}});
    }
    {
        // The 12-byte core header has no colours-used field, so the full 256-entry table for 8
        // bits is written. Index 5 is blue and index 0 is black.
        BmpSpec s;
        s.headerSize = 12;
        s.width = 2;
        s.height = 1;
        s.bitCount = 8;
        s.palette.assign(256, 0);
        s.palette[5] = kBlue;
        s.bits = {5, 0, 0, 0};
        cases.push_back({"core header, 8 bits", s, {kBlue, 0}});
    }
    {
        // Rows bottom first: a run of 3 of colour 1, end of line; absolute
        // pixels 2, 1, 2 (padded), end of picture.
        BmpSpec s = layout(4, 2, 8, {3, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1});
        s.compression = 1;
        s.palette = {kWhite, kRed, kGreen};
        s.coloursUsed = 3;
        // The fourth pixel of each row is never written and keeps colour 0, white.
        cases.push_back(
            {"run-length 8 bits", s, {kGreen, kRed, kGreen, kWhite, kRed, kRed, kRed, kWhite}});
        // A delta moves past pixels, which keep colour 0; a run past the row end is clipped.
        s.bits = {0, 2, 1, 1, 9, 2, 0, 1};
        // The codes 0, 2, 1, 1 move one pixel right and one row up. The run of 9 of colour 2 then
        // fills pixels 1 to 3 of the top row, and 0, 1 ends the picture.
        cases.push_back({"run-length 8 bits, delta and clipping",
                         s,
                         {kWhite, kGreen, kGreen, kGreen, kWhite, kWhite, kWhite, kWhite}});
    }
    {
        // Compression 2: a run of 3 alternates the nibbles of 0x12, giving indexes 1, 2, 1; then
        // 0, 1 ends the picture.
        BmpSpec s = layout(3, 1, 4, {3, 0x12, 0, 1});
        s.compression = 2;
        s.palette = {kWhite, kRed, kGreen};
        s.coloursUsed = 3;
        cases.push_back({"run-length 4 bits", s, {kRed, kGreen, kRed}});
    }
    return cases;
}

// Height is compared as its absolute value, because a top-down spec stores it negative.
TEST(BmpReader, DecodesEveryAcceptedKind) {
    for (const GoodCase& c : goodCases()) {
        const auto file = bmpBytes(c.layout);
        const auto picture = readBmp(file);
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->width, c.layout.width) << c.what;
        EXPECT_EQ(picture->height, c.layout.height < 0 ? -c.layout.height : c.layout.height)
            << c.what;
        EXPECT_FALSE(picture->hasAlpha) << c.what;
        EXPECT_EQ(picture->pixels, opaque(c.pixels)) << c.what;
    }
}

// Returns a copy of the file with the given number of bytes at offset at replaced by value.
std::vector<std::uint8_t> damaged(std::vector<std::uint8_t> file, std::size_t at,
                                  std::uint32_t value, int bytes = 4) {
    test::putLe(file, at, value, bytes);
    return file;
}

// Both base files must decode first, so each refusal below comes from the one field its case
// changes.
TEST(BmpReader, RefusesHeadersThatLie) {
    BmpSpec palette8 = layout(2, 2, 8, {0, 1, 0, 0, 1, 0, 0, 0});
    palette8.palette = {0, kWhite};
    palette8.coloursUsed = 2;
    const auto good = bmpBytes(palette8);
    ASSERT_TRUE(readBmp(good));
    BmpSpec fields16 = layout(1, 1, 16, {0, 0, 0, 0});
    fields16.compression = 3;
    fields16.masks = {0xF800, 0x07E0, 0x001F};
    const auto goodFields = bmpBytes(fields16);
    ASSERT_TRUE(readBmp(goodFields));
    // The three masks sit right after the 40-byte header, which follows the 14-byte file header.
    const std::size_t masksAt = 14 + 40;

    // The good file's pixel data starts after both headers and its two-entry table: 14 + 40 + 8 =
    // 62.
    const std::uint32_t bitsOffset = 14 + 40 + 2 * 4;
    // The good rows are two of four bytes, 8 in all. So offset 63 leaves 7 bytes, width 5 needs
    // 16, height 3 needs 12 and 24 bits needs 16. A three-colour table would end at 66, past
    // offset 62.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"not BM", damaged(good, 0, 'B' | 'A' << 8, 2)},
        {"bits offset past the end", damaged(good, field::kBitsOffset, 0xFFFFFFF0)},
        {"bits offset inside the colour table", damaged(good, field::kBitsOffset, bitsOffset - 1)},
        {"bits offset inside the header", damaged(good, field::kBitsOffset, 20)},
        {"bits leave too few bytes for the rows",
         damaged(good, field::kBitsOffset, bitsOffset + 1)},
        {"header size 0", damaged(good, field::kHeaderSize, 0)},
        {"header size unknown", damaged(good, field::kHeaderSize, 41)},
        {"header larger than the file", damaged(good, field::kHeaderSize, 124)},
        {"header size huge", damaged(good, field::kHeaderSize, 0xFFFFFFFF)},
        {"width 0", damaged(good, field::kWidth, 0)},
        {"width negative", damaged(good, field::kWidth, 0xFFFFFFFE)},
        {"width wider than the rows", damaged(good, field::kWidth, 5)},
        {"width beyond any picture", damaged(good, field::kWidth, 0x7FFFFFFF)},
        {"height 0", damaged(good, field::kHeight, 0)},
        {"height taller than the rows", damaged(good, field::kHeight, 3)},
        {"height most negative", damaged(good, field::kHeight, 0x80000000)},
        {"width times height too large",
         damaged(damaged(good, field::kWidth, 30000), field::kHeight, 30000)},
        {"planes 0", damaged(good, field::kPlanes, 0, 2)},
        {"planes 2", damaged(good, field::kPlanes, 2, 2)},
        {"bit count 0", damaged(good, field::kBitCount, 0, 2)},
        {"bit count 7", damaged(good, field::kBitCount, 7, 2)},
        {"bit count 24 leaves too few bytes", damaged(good, field::kBitCount, 24, 2)},
        {"bit count 64", damaged(good, field::kBitCount, 64, 2)},
        {"compression unknown", damaged(good, field::kCompression, 7)},
        {"compression JPEG", damaged(good, field::kCompression, 4)},
        {"run-length at the wrong depth", damaged(good, field::kCompression, 2)},
        {"bit fields at 8 bits", damaged(good, field::kCompression, 3)},
        {"colours used past the depth", damaged(good, field::kColoursUsed, 257)},
        {"colours used past the offset", damaged(good, field::kColoursUsed, 3)},
        {"colours used huge", damaged(good, field::kColoursUsed, 0xFFFFFFFF)},
        {"mask empty", damaged(goodFields, masksAt, 0)},
        {"mask not one run", damaged(goodFields, masksAt, 0xA800)},
        {"mask wider than the pixel", damaged(goodFields, masksAt + 4, 0x1F0000)},
    };
    // EXPECT keeps checking after a wrong acceptance, and c.what names the case.
    for (const Case& c : cases)
        EXPECT_FALSE(readBmp(c.file)) << c.what;

    // These run-length codes are valid, so only the negative height makes the file wrong.
    BmpSpec topDownRle = layout(2, -1, 8, {2, 1, 0, 1});
    topDownRle.compression = 1;
    topDownRle.palette = {0, kWhite};
    topDownRle.coloursUsed = 2;
    EXPECT_FALSE(readBmp(bmpBytes(topDownRle))) << "run-length rows are stored bottom first";
}

// Every prefix shorter than a whole uncompressed file must be refused.
TEST(BmpReader, RefusesEveryTruncation) {
    for (const GoodCase& c : goodCases()) {
        const auto file = bmpBytes(c.layout);
        if (c.layout.compression == 1 || c.layout.compression == 2)
            continue; // run-length data may end early; its headers are cut below
        for (std::size_t size = 0; size < file.size(); ++size)
            EXPECT_FALSE(readBmp(std::span(file).first(size))) << c.what << " cut to " << size;
    }
    BmpSpec rle = layout(4, 2, 8, {3, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1});
    rle.compression = 1;
    rle.palette = {kWhite, kRed, kGreen};
    rle.coloursUsed = 3;
    const auto file = bmpBytes(rle);
    // This is the offset where the run-length codes begin; any shorter prefix cuts a header or the
    // table.
    const std::size_t bits = file.size() - rle.bits.size();
    for (std::size_t size = 0; size < bits; ++size)
        EXPECT_FALSE(readBmp(std::span(file).first(size))) << "run-length cut to " << size;
    // Codes that stop early leave the rest of the picture in colour 0.
    const auto early = readBmp(std::span(file).first(bits + 2));
    ASSERT_TRUE(early);
    // The two kept bytes are the run of three colour 1 on the bottom row. The rest, the whole top
    // row included, stays white.
    EXPECT_EQ(early->pixels, opaque({kWhite, kWhite, kWhite, kWhite, kRed, kRed, kRed, kWhite}));
}

// looksLikeBmp needs both signature bytes, while readBmp refuses a file that is only the
// signature.
TEST(BmpReader, SignatureCheck) {
    const std::uint8_t bm[] = {'B', 'M'};
    const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_TRUE(looksLikeBmp(bm));
    EXPECT_FALSE(looksLikeBmp(png));
    EXPECT_FALSE(looksLikeBmp(std::span(bm).first(1)));
    EXPECT_FALSE(readBmp(bm));
}

} // namespace
} // namespace lyr::image
