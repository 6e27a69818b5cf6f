/*
 * Checks the relay's wire framing and the text the control gives the browser side. Frames encoded
 * back to back must come out of a FrameReader whole however the bytes are split, and bad input
 * must leave the reader refusing everything that follows. movieAddress and movieConfig are
 * compared against fixed expected texts.
 */
#include "tests/relay/control/MovieAddress.h"
#include "tests/relay/control/RelayWire.h"

#include <gtest/gtest.h>

namespace lyr::relay {
namespace {

TEST(RelayWire, FramesComeBackWholeHoweverTheBytesArrive) {
    // The explicit length of 27 (17 + 1 + 9) keeps the embedded NUL inside the field.
    const Frame call{"call", "7", std::string("<invoke name=\"x\">\0</invoke>", 27), ""};
    // 70000 bytes is more than one 65536-byte receive, so this field always spans several pieces.
    const Frame picture{"picture", std::string(70000, '\xFF')};
    const std::string bytes = encodeFrame(call) + encodeFrame(picture);
    // The piece sizes 1 and 3 split length prefixes and fields mid-way; the last piece size
    // delivers everything at once.
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096), bytes.size()}) {
        FrameReader reader;
        std::vector<Frame> got;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            ASSERT_TRUE(reader.feed(std::string_view(bytes).substr(at, piece)));
            while (auto frame = reader.next())
                got.push_back(*frame);
        }
        EXPECT_EQ(got, (std::vector<Frame>{call, picture})) << "pieces of " << piece;
    }
}

// Two inputs the reader must reject. After either one, even a well-formed frame is refused and
// next yields nothing.
TEST(RelayWire, WhatIsNoFrameStopsTheReaderForGood) {
    const std::string fieldTooLong = std::string("\x08\0\0\0\x09\0\0\0abcd", 12);
    const std::string frameTooLarge = std::string("\0\0\0\x7F", 4);
    for (const std::string& bad : {fieldTooLong, frameTooLarge}) {
        FrameReader reader;
        EXPECT_FALSE(reader.feed(bad));
        EXPECT_FALSE(reader.feed(encodeFrame({"op", "0"})));
        EXPECT_FALSE(reader.next());
    }
}

TEST(MovieAddress, PathsBecomeFileUrlsAndBytesAreNamedInTheBase) {
    struct Case {
        std::wstring movie, base;
        bool fromBytes;
        std::wstring url, baseUrl;
    } cases[] = {
        {L"C:\\users\\me\\Temp\\wrd1f.~lk\\~swd1.swf", L"", false,
         L"file:///C:/users/me/Temp/wrd1f.~lk/~swd1.swf", L""},
        {L"http://lyrmemory/movie1.swf", L"C:\\game", false, L"http://lyrmemory/movie1.swf",
         L"file:///C:/game/"},
        {L"", L"C:\\game\\", true, L"file:///C:/game/movie.swf", L"file:///C:/game/"},
        {L"", L"", true, L"file:///movie.swf", L""},
    };
    for (const Case& c : cases) {
        const MovieAddress address = movieAddress(c.movie, c.base, c.fromBytes);
        EXPECT_EQ(address.url, c.url) << c.movie;
        EXPECT_EQ(address.base, c.baseUrl) << c.movie;
    }
}

TEST(MovieAddress, SettingsInTheWebPlayersWords) {
    EXPECT_EQ(
        movieConfig({320, 240, L"ExactFit", 0x336699, L"file:///C:/a \"b\"/", L"x=1&y=2"}),
        L"{\"width\":320,\"height\":240,\"scale\":\"exactFit\",\"backgroundColor\":\"#336699\","
        L"\"base\":\"file:///C:/a \\\"b\\\"/\",\"parameters\":\"x=1&y=2\"}");
    // An unknown scale word, a negative colour and an empty base and parameters leave only width
    // and height.
    EXPECT_EQ(movieConfig({10, 20, L"Other", -1, L"", L""}), L"{\"width\":10,\"height\":20}");
}

} // namespace
} // namespace lyr::relay
