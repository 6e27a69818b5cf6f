/*
 * Checks the SWF readers against movies built by the test writer and by hand. readSwfHeader parses
 * only the header, while SwfMovie::read also inflates the body and lists its tags with their
 * frames. Parameterised cases round-trip stage size, rate, frame count, compression and
 * background. Further tests cover signed stage corners, refused inputs with their SwfError,
 * headers read from the start of a cut compressed file, labels and long tags, the declared length,
 * and damaged input. Each reader reports failure through its optional error pointer, and for every
 * refused case both readers give the same error.
 */
#include "flashhost/swf/SwfHeader.h"
#include "tests/flashhost/SwfBytes.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace lyr::swf {
namespace {

using test::bytesOf;

// One row of the parameterised read test: the header to write, the background colour and how many
// frames to show.
struct HeaderCase {
    MovieHeader header;
    Rgb background;
    std::uint16_t frames;
};

class SwfHeaderReadTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SwfHeaderReadTest, ReadsWhatTheWriterWrote) {
    const HeaderCase& c = GetParam();
    std::string file = simpleMovie(c.header, c.background, c.frames);
    // The expected colour packs red, green and blue as 0xRRGGBB, so {0x12, 0x34, 0x56} gives
    // 0x123456.
    std::uint32_t rgb = std::uint32_t(c.background.r) << 16 | c.background.g << 8 | c.background.b;

    // Starts as Corrupt so the check after the read proves the reader set it to None on success.
    SwfError error = SwfError::Corrupt;
    auto header = readSwfHeader(bytesOf(file), &error);
    ASSERT_TRUE(header.has_value()) << swfErrorText(error);
    EXPECT_EQ(error, SwfError::None);
    EXPECT_EQ(header->signature, c.header.compressed ? "CWS" : "FWS");
    EXPECT_EQ(header->compression, c.header.compressed ? Compression::Zlib : Compression::None);
    EXPECT_EQ(header->version, c.header.version);
    EXPECT_EQ(header->widthPixels(), c.header.width);
    EXPECT_EQ(header->heightPixels(), c.header.height);
    EXPECT_DOUBLE_EQ(header->frameRate(), c.header.frameRate);
    EXPECT_EQ(header->frameCount, c.frames);

    auto movie = SwfMovie::read(bytesOf(file), &error);
    ASSERT_TRUE(movie.has_value()) << swfErrorText(error);
    EXPECT_EQ(movie->header().frameCount, c.frames);
    // The declared file length covers the 8 bytes of signature, version and length plus the body,
    // which for a compressed file means its inflated size.
    EXPECT_EQ(movie->header().fileLength, 8 + movie->body().size());
    EXPECT_EQ(movie->backgroundColor(), rgb);
    EXPECT_FALSE(movie->truncated());
    std::size_t showFrames = 0;
    for (const SwfTag& tag : movie->tags())
        showFrames += tag.code == kTagCodeShowFrame;
    // Each written frame is one ShowFrame tag, so counting them must give the frame count.
    EXPECT_EQ(showFrames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, SwfHeaderReadTest,
    ::testing::Values(
        HeaderCase{
            {.version = 8, .width = 550, .height = 400, .frameRate = 12}, {255, 255, 255}, 1},
        HeaderCase{
            {.version = 10, .width = 800, .height = 600, .frameRate = 24, .compressed = true},
            {0x12, 0x34, 0x56},
            3},
        HeaderCase{
            {.version = 6, .width = 1, .height = 1, .frameRate = 29.96875, .compressed = true},
            {0, 0, 0},
            2},
        HeaderCase{{.version = 4, .width = 0, .height = 0, .frameRate = 0.5}, {1, 2, 3}, 1},
        HeaderCase{{.version = 32, .width = 4000, .height = 3000, .frameRate = 255.5},
                   {0xff, 0x88, 0x00},
                   70}));

// A stage whose corner is not at the origin, written by hand: nbits 15,
// xMin -100, xMax 11000, yMin 20, yMax 8020 (twips).
std::string offsetStageMovie() {
    std::vector<bool> bits;
    auto put = [&](std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1);
    };
    // The 5-bit field width comes first, then four 15-bit fields, 65 bits in all, which round up
    // to 9 bytes of rect.
    put(15, 5);
    for (std::int32_t field : {-100, 11000, 20, 8020})
        put(std::uint32_t(field) & 0x7FFF, 15);
    std::string rect((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            rect[i / 8] = char(rect[i / 8] | (0x80 >> (i % 8)));
    // After the rect come the frame rate and frame count, which the test below reads as 12.0 and
    // 1, then two zero bytes that end the tag list.
    std::string body = rect + std::string("\x00\x0c\x01\x00", 4) + std::string("\x00\x00", 2);
    // 8 header bytes plus the 15-byte body give a declared length of 23, stored little-endian
    // after the version byte 9.
    std::uint32_t length = std::uint32_t(8 + body.size());
    std::string file = "FWS";
    file.push_back(9);
    for (int i = 0; i < 4; ++i)
        file.push_back(char((length >> (8 * i)) & 0xFF));
    return file + body;
}

TEST(SwfHeaderTest, SignedStageCorners) {
    std::string file = offsetStageMovie();
    auto header = readSwfHeader(bytesOf(file));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->xMin, -100);
    EXPECT_EQ(header->xMax, 11000);
    EXPECT_EQ(header->yMin, 20);
    EXPECT_EQ(header->yMax, 8020);
    // Pixel sizes come from twips: (11000 - (-100)) / 20 = 555 and (8020 - 20) / 20 = 400.
    EXPECT_EQ(header->widthPixels(), 555);
    EXPECT_EQ(header->heightPixels(), 400);
    EXPECT_EQ(header->frameRate(), 12.0);
    EXPECT_EQ(header->frameCount, 1);
}

TEST(SwfHeaderTest, RejectsWhatIsNoMovie) {
    std::string good = simpleMovie({.version = 8}, {}, 1);
    std::string zws = good;
    zws[0] = 'Z';
    // A valid compressed signature and length, followed by bytes that are not a zlib stream.
    std::string garbageBody = "CWS" + std::string(1, '\x0a') + std::string("\x40\x00\x00\x00", 4) +
                              std::string(40, '\x77');
    struct Case {
        std::string name;
        std::string bytes;
        SwfError error;
    };
    // Eight bytes stop before the stage rect and ten bytes stop inside it, so both count as too
    // short. The Z signature is recognised but not supported.
    const Case cases[] = {
        {"empty", "", SwfError::TooShort},
        {"two bytes", "FW", SwfError::TooShort},
        {"header only", good.substr(0, 8), SwfError::TooShort},
        {"cut in the rect", good.substr(0, 10), SwfError::TooShort},
        {"bad signature", "XWS" + good.substr(3), SwfError::BadSignature},
        {"lower case", "fws" + good.substr(3), SwfError::BadSignature},
        {"lzma", zws, SwfError::Unsupported},
        {"not zlib", garbageBody, SwfError::Corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfError error = SwfError::None;
        EXPECT_FALSE(readSwfHeader(bytesOf(c.bytes), &error).has_value());
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(SwfMovie::read(bytesOf(c.bytes), &error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST(SwfHeaderTest, HeaderOfACutCompressedMovieNeedsOnlyItsStart) {
    SwfWriter writer({.version = 10, .width = 640, .height = 480, .compressed = true});
    // Incompressible tag bodies make the compressed file long.
    std::string noise;
    // The fixed seed makes the noise, and so the file, the same on every run.
    test::Lcg lcg(7);
    for (int i = 0; i < 20000; ++i)
        noise.push_back(char(lcg.next()));
    writer.addTag(77, noise);
    writer.showFrame();
    std::string file = writer.finish();
    ASSERT_GT(file.size(), 20000u);

    // Sixty-four bytes are far fewer than the compressed body, so the header reader must inflate
    // only as much as the rect, rate and count need.
    std::string start = file.substr(0, 64);
    auto header = readSwfHeader(bytesOf(start));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->widthPixels(), 640);
    EXPECT_EQ(header->frameCount, 1);

    // The whole reader keeps what inflated, and says the tags were cut.
    auto movie = SwfMovie::read(bytesOf(file.substr(0, file.size() / 2)));
    // Half the file still inflates to a readable start, so the read succeeds but marks its tag
    // list as truncated.
    ASSERT_TRUE(movie.has_value());
    EXPECT_TRUE(movie->truncated());
}

TEST(SwfHeaderTest, TagsFramesAndLabels) {
    SwfWriter writer({.version = 8});
    writer.setBackgroundColor({1, 2, 3});
    writer.addTag(kTagCodeFrameLabel, std::string("intro\0", 6));
    writer.showFrame();
    writer.addTag(kTagCodeSetBackgroundColor, "\x09\x09\x09"); // only the first counts
    writer.showFrame();
    writer.addTag(kTagCodeFrameLabel, std::string("end\0\x01", 5)); // named anchor flag
    writer.addTag(200, std::string(100, 'x'));                      // long form
    writer.showFrame();
    std::string file = writer.finish();

    auto movie = SwfMovie::read(bytesOf(file));
    ASSERT_TRUE(movie.has_value());
    EXPECT_EQ(movie->backgroundColor(), 0x010203u);
    // Frames are counted from 0. The label before the first ShowFrame belongs to frame 0, and the
    // one after the second ShowFrame belongs to frame 2.
    EXPECT_EQ(movie->frameOfLabel("intro"), 0);
    EXPECT_EQ(movie->frameOfLabel("end"), 2);
    EXPECT_FALSE(movie->frameOfLabel("middle").has_value());
    const SwfTag* big = nullptr;
    for (const SwfTag& tag : movie->tags())
        if (tag.code == 200)
            big = &tag;
    ASSERT_NE(big, nullptr);
    // A tag's frame is the index of the frame it was written in, and tagBody returns exactly its
    // 100 bytes.
    EXPECT_EQ(big->frame, 2);
    EXPECT_EQ(big->length, 100u);
    auto body = movie->tagBody(*big);
    EXPECT_EQ(std::string(body.begin(), body.end()), std::string(100, 'x'));
}

TEST(SwfHeaderTest, DeclaredLengthLimitsTheBody) {
    std::string file = simpleMovie({.version = 8}, {9, 9, 9}, 2);
    // Bytes after the declared end belong to no movie.
    auto movie = SwfMovie::read(bytesOf(file + "trailing junk"));
    ASSERT_TRUE(movie.has_value());
    EXPECT_FALSE(movie->truncated());
    // The body size equals the file size minus 8 because this uncompressed movie carries its body
    // as written.
    EXPECT_EQ(movie->body().size(), file.size() - 8);

    // A tag longer than what is left ends the list as truncated.
    std::string cut = file.substr(0, file.size() - 3);
    auto shortMovie = SwfMovie::read(bytesOf(cut));
    ASSERT_TRUE(shortMovie.has_value());
    EXPECT_TRUE(shortMovie->truncated());
    EXPECT_EQ(shortMovie->backgroundColor(), 0x090909u);
}

// Every prefix and many corrupted copies of valid movies: the readers must
// answer (or refuse) without reading outside their input.
TEST(SwfHeaderTest, DamagedMoviesNeverCrash) {
    const std::string movies[] = {
        simpleMovie({.version = 8}, {1, 2, 3}, 3),
        simpleMovie({.version = 10, .compressed = true}, {4, 5, 6}, 5),
    };
    test::Lcg lcg(12345);
    for (const std::string& movie : movies) {
        // Every length from 0 to the full size is tried, including the empty input.
        for (std::size_t n = 0; n <= movie.size(); ++n) {
            std::string prefix = movie.substr(0, n);
            (void)readSwfHeader(bytesOf(prefix));
            (void)SwfMovie::read(bytesOf(prefix));
        }
        for (int round = 0; round < 3000; ++round) {
            std::string copy = movie;
            // Each round overwrites one to four random positions with random bytes; a write may
            // leave a byte unchanged.
            for (int flips = 1 + int(lcg.next() % 4); flips > 0; --flips)
                copy[lcg.next() % copy.size()] = char(lcg.next());
            if (auto read = SwfMovie::read(bytesOf(copy)))
                for (const SwfTag& tag : read->tags())
                    EXPECT_LE(tag.offset + tag.length, read->body().size());
        }
    }
}

} // namespace
} // namespace lyr::swf
