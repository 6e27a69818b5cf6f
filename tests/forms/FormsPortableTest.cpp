// The portable arithmetic and text rules of the forms: placement of a new
// window, the bridge movie's id and file names, and the working-folder URLs.
#include "forms/BridgeMovie.h"
#include "forms/Placement.h"
#include "forms/ResourcePath.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace lyr::forms {
namespace {

// percentOf multiplies by the single-precision factor and truncates, so results one below the
// exact value are expected: 1280 at 25 gives 319 and 1024 at 50 gives 511, while an extent or
// percent of 0 gives 0.
TEST(Placement, PercentUsesTheSinglePrecisionFactorAndTruncates) {
    struct Case {
        int extent, percent, expected;
    } cases[] = {
        {1000, 50, 499}, // 0.01f lies just below 0.01
        {1000, 100, 999},
        {1024, 50, 511},
        {1280, 25, 319},
        {800, 0, 0},
        {1000, -50, -499}, // toward zero
        {0, 70, 0},
        {1000, INT_MAX, INT_MAX}, // clamped, not undefined
        {1000, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentOf(c.extent, c.percent), c.expected) << c.extent << " " << c.percent;
}

// Inputs are the centred switch, the position unit with x and y, then the size unit with width and
// height, placed on a 1000 by 800 extent; 50 percent of 800 truncates to 399, just as 50 percent
// of 1000 gives 499.
TEST(Placement, UnitsAndCentring) {
    struct Case {
        const char* name;
        PlacementInput in;
        Placement expected;
    } cases[] = {
        {"pixels", {false, kUnitPixels, 10, 20, kUnitPixels, 300, 200}, {10, 20, 300, 200}},
        {"percent position and size",
         {false, kUnitPercent, 50, 50, kUnitPercent, 50, 50},
         {499, 399, 499, 399}},
        {"unknown units give zero", {false, 2, 10, 20, 2, 300, 200}, {0, 0, 0, 0}},
        {"centred ignores the position unit and uses raw sizes",
         {true, kUnitPercent, 10, 10, kUnitPercent, 40, 30},
         {1000 / 2 - 40 / 2, 800 / 2 - 30 / 2, 399, 239}},
        {"centred odd sizes divide as integers",
         {true, kUnitPixels, 0, 0, kUnitPixels, 301, 201},
         {500 - 150, 400 - 100, 301, 201}},
    };
    // Unit 2 zeroes both position and size. The centred case centres on the raw 40 and 30, giving
    // (480, 385), while the size still follows the percent unit. Odd centred sizes halve by
    // integer division: 301 / 2 = 150, so x is 350.
    for (const Case& c : cases)
        EXPECT_EQ(computePlacement(c.in, 1000, 800), c.expected) << c.name;
}

// Copies the text's bytes, embedded control bytes included, into the byte vector handed to
// prepareBridgeMovie.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Names use the index plus one, so index 0 gives ~swd1 and INT_MAX gives 2147483648, one past the
// largest int, without wrapping.
TEST(BridgeMovie, FileNamesCountFromOne) {
    EXPECT_EQ(bridgedMovieFileName(0), L"~swd1.dat");
    EXPECT_EQ(bridgeMovieFileName(0), L"~swd1.swf");
    EXPECT_EQ(bridgedMovieFileName(12), L"~swd13.dat");
    EXPECT_EQ(bridgeMovieFileName(12), L"~swd13.swf");
    EXPECT_EQ(bridgeMovieFileName(INT_MAX), L"~swd2147483648.swf");
}

// The first six-character id marker is replaced by the id as six zero-padded digits, so the length
// does not change; an id with more digits keeps only its first six. A later id marker is left as
// it is.
TEST(BridgeMovie, IdReplacesTheFirstMarkerOnly) {
    struct Case {
        std::string_view bridge;
        int id;
        std::string_view expected;
    } cases[] = {
        {"FWS\x08..!}id}!..", 0, "FWS\x08..000000.."},
        {"FWS\x08..!}id}!..", 12, "FWS\x08..000012.."},
        {"!}id}!x!}id}!", 7, "000007x!}id}!"},
        {"ab!}id}!", 1234567, "ab123456"}, // the first six characters of a longer id
        // the platform where the library keeps a place for it, once
        {"!}os}!.!}id}!.!}os}!", 3, "Win   .000003.!}os}!"},
        {"!}id}!!}os", 3, "000003!}os"},
    };
    // Every case must succeed. The first complete os marker becomes Win padded with spaces to six
    // characters, while a cut one such as !}os stays as text.
    for (const Case& c : cases) {
        const auto out = prepareBridgeMovie(bytes(c.bridge), c.id);
        ASSERT_TRUE(out) << c.bridge;
        EXPECT_EQ(*out, bytes(c.expected)) << c.bridge;
    }
}

// Input without a complete id marker is refused: empty, no marker, a marker missing its last
// character, and the marker in capitals, so the match is case-sensitive.
TEST(BridgeMovie, MissingOrCutMarkerIsRefused) {
    for (std::string_view bridge : {"", "FWS\x08", "!}id}", "x!}id}", "!}ID}!"})
        EXPECT_FALSE(prepareBridgeMovie(bytes(bridge), 0)) << bridge;
}

// Against the base C:\game, forward slashes become backslashes, and spaces and dots inside names
// are kept. Refused are empty or trailing-slash paths, segments of only dots and spaces, rooted,
// UNC and drive paths, colons, wildcards, control characters, and device names such as NUL, CON,
// COM1 and LPT9, even with an extension or in a subfolder.
TEST(ResourcePath, WorkingFolderRequestsStayInside) {
    struct Case {
        std::wstring_view url;
        std::optional<std::wstring> expected;
    } cases[] = {
        {L"http://workdir/a.txt", L"C:\\game\\a.txt"},
        {L"http://workdir/data/lv 1.xml", L"C:\\game\\data\\lv 1.xml"},
        {L"http://workdir/data\\x.swf", L"C:\\game\\data\\x.swf"},
        {L"http://workdir/..a/b..c", L"C:\\game\\..a\\b..c"},
        {L"http://workdir/", std::nullopt},
        {L"http://workdir/../secret.txt", std::nullopt},
        {L"http://workdir/data/../../secret.txt", std::nullopt},
        {L"http://workdir/..\\secret.txt", std::nullopt},
        {L"http://workdir/./a.txt", std::nullopt},
        {L"http://workdir/.../a.txt", std::nullopt},
        {L"http://workdir/. ./a.txt", std::nullopt},
        {L"http://workdir//etc/passwd", std::nullopt},
        {L"http://workdir/\\\\server\\share\\x", std::nullopt},
        {L"http://workdir/C:/Windows/win.ini", std::nullopt},
        {L"http://workdir/C:win.ini", std::nullopt},
        {L"http://workdir/a.txt:stream", std::nullopt},
        {L"http://workdir/data/", std::nullopt},
        {L"http://workdir/NUL", std::nullopt},
        {L"http://workdir/sub/con.txt", std::nullopt},
        {L"http://workdir/COM1.log", std::nullopt},
        {L"http://workdir/lpt9", std::nullopt},
        {L"http://workdir/a*.txt", std::nullopt},
        {L"http://workdir/a?.txt", L"C:\\game\\a"}, // a query
        {L"http://workdir/a%3F.txt", std::nullopt},
        {L"http://workdir/a\x01.txt", std::nullopt},
        {L"http://workdir/console.txt", L"C:\\game\\console.txt"},
        {L"http://workdir/com10", L"C:\\game\\com10"},
    };
    // A plain ? starts the query and cuts the path to a, while %3F decodes to a ? inside the name
    // and is refused; console and com10 are ordinary names.
    for (const Case& c : cases)
        EXPECT_EQ(localPathForUrl(c.url, L"C:\\game"), c.expected) << std::wstring(c.url);
}

// Only the working-folder pseudo-host names local files: any other URL is
// the network's, however its text would fold as a path.
TEST(ResourcePath, OnlyTheWorkingFolderHostNamesLocalFiles) {
    // A base ending in a separator gets no second one, the scheme and host match in any letter
    // case, and an empty base refuses every request.
    EXPECT_EQ(localPathForUrl(L"http://workdir/a", L"C:\\"), L"C:\\a");
    EXPECT_EQ(localPathForUrl(L"HTTP://WorkDir/a", L"C:\\game"), L"C:\\game\\a");
    EXPECT_FALSE(localPathForUrl(L"http://workdir/a", L""));
    // Every other host, scheme or port, a URL with no path, and plain or relative file paths are
    // refused, whatever their query text would fold to.
    for (std::wstring_view url : {
             L"http://any.host/news.xml?q=/../../../../Users/name/secret.txt",
             L"http://127.0.0.1:9/x?/../../../../etc/passwd",
             L"http://workdira/b",
             L"http://workdir.example.com/b",
             L"https://workdir/a",
             L"file:///C:/secret.txt",
             L"C:\\secret.txt",
             L"data\\x.xml",
             L"..\\..\\secret.txt",
             L"http://workdir:80/a",
             L"http://workdir",
         }) {
        EXPECT_FALSE(localPathForUrl(url, L"C:\\game")) << std::wstring(url);
    }
    // isWorkingFolderUrl judges the host alone, so a port, query or fragment after workdir still
    // counts, even though localPathForUrl refuses workdir:80.
    for (std::wstring_view url : {L"http://workdir/a", L"http://WORKDIR", L"http://workdir?x",
                                  L"http://workdir#x", L"http://workdir:80/a"})
        EXPECT_TRUE(isWorkingFolderUrl(url)) << std::wstring(url);
    // A longer host name, another host, or text with no scheme is not the working folder.
    for (std::wstring_view url : {L"http://workdira/", L"http://lyrmemory/a", L"workdir/a"})
        EXPECT_FALSE(isWorkingFolderUrl(url)) << std::wstring(url);
}

// URLs as the URL layer writes them: percent-encoded, with a query or a
// fragment; the checks judge the decoded path.
TEST(ResourcePath, UrlsAreDecodedBeforeTheyAreJudged) {
    // Percent escapes are decoded as UTF-8, so %C3%A9 and a literal é give the same path and %2F
    // becomes a separator; the query and fragment are dropped before the checks.
    struct Case {
        std::wstring_view url;
        std::optional<std::wstring> expected;
    } cases[] = {
        {L"http://workdir/my%20file.txt", L"C:\\game\\my file.txt"},
        {L"http://workdir/data.xml?v=2", L"C:\\game\\data.xml"},
        {L"http://workdir/data.xml#top", L"C:\\game\\data.xml"},
        {L"http://workdir/data.xml?q=/../../x#f", L"C:\\game\\data.xml"},
        {L"http://workdir/%C3%A9t%C3%A9.txt", L"C:\\game\\\u00e9t\u00e9.txt"},
        {L"http://workdir/\u00e9t\u00e9.txt", L"C:\\game\\\u00e9t\u00e9.txt"},
        {L"http://workdir/sub%2Fa.txt", L"C:\\game\\sub\\a.txt"},
        {L"http://workdir/%2e%2e/secret.txt", std::nullopt},
        {L"http://workdir/%2E%2E%5Csecret.txt", std::nullopt},
        {L"http://workdir/a%5c..%5c..%5csecret.txt", std::nullopt},
        {L"http://workdir/a%3A%3Astream", std::nullopt},
        {L"http://workdir/a%00.txt", std::nullopt},
        {L"http://workdir/a%2", std::nullopt},
        {L"http://workdir/a%zz.txt", std::nullopt},
        {L"http://workdir/%C3.txt", std::nullopt}, // not UTF-8
        {L"http://workdir/?v=2", std::nullopt},
        {L"http://workdir/con%2Etxt", std::nullopt},
    };
    // Decoded dot segments, backslashes, colons and NUL are refused like their literal forms. So
    // are a cut or non-hex escape, a lone lead byte that is not valid UTF-8, an empty path before
    // a query, and con.txt with its dot encoded.
    for (const Case& c : cases)
        EXPECT_EQ(localPathForUrl(c.url, L"C:\\game"), c.expected) << std::wstring(c.url);
}

} // namespace
} // namespace lyr::forms
