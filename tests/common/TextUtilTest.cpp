/*
 * Table tests for TextUtil. toInt parses wide text in base ten with clamping, and intToText writes
 * decimals. replaceAll replaces matches left to right without looking at inserted text again.
 * split and join undo each other and keep empty pieces, and utf8ToWide converts with replacement
 * characters.
 */
#include "common/text/TextUtil.h"

#include <gtest/gtest.h>

#include <climits>

namespace lyr {
namespace {

struct ToIntCase {
    const wchar_t* text;
    std::int32_t expected;
};

TEST(TextUtilToInt, FollowsBaseTenConversionRules) {
    // Leading ASCII white space and one sign are skipped, and digits run up to the first
    // non-digit. No digits give 0. Overflow clamps to INT_MAX or INT_MIN however many digits
    // follow, while leading zeros do not overflow, as the 32-digit 1 shows.
    const ToIntCase cases[] = {
        {L"", 0},
        {L"0", 0},
        {L"000007", 7},
        {L"42", 42},
        {L"  42", 42},
        {L"\t\n\v\f\r 42", 42},
        {L"+42", 42},
        {L"-42", -42},
        {L"  -0012x", -12},
        {L"12abc", 12},
        {L"1.9", 1},
        {L"abc12", 0},
        {L"- 42", 0},
        {L"+-1", 0},
        {L"-", 0},
        {L"+", 0},
        {L"   ", 0},
        {L"\u00A012", 0},     // no-break space is not white space here
        {L"\uFF11\uFF12", 0}, // full-width digits are not digits
        {L"2147483647", INT_MAX},
        {L"2147483648", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"-2147483649", INT_MIN},
        {L"99999999999999999999999999999999", INT_MAX},
        {L"-99999999999999999999999999999999", INT_MIN},
        {L"00000000000000000000000000000001", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextUtil::toInt(c.text), c.expected) << "text: [" << c.text << "]";
}

TEST(TextUtilToInt, EmbeddedNulEndsTheDigits) {
    // The length of 5 includes the NUL, yet parsing stops there and ignores 34.
    EXPECT_EQ(TextUtil::toInt(std::wstring(L"12\0"
                                           L"34",
                                           5)),
              12);
}

TEST(TextUtilIntToText, WritesDecimal) {
    EXPECT_EQ(TextUtil::intToText(0), L"0");
    EXPECT_EQ(TextUtil::intToText(-1), L"-1");
    EXPECT_EQ(TextUtil::intToText(INT_MAX), L"2147483647");
    // INT_MIN, whose size exceeds INT_MAX, must still print in full.
    EXPECT_EQ(TextUtil::intToText(INT_MIN), L"-2147483648");
}

struct ReplaceCase {
    const wchar_t* target;
    const wchar_t* find;
    const wchar_t* replacement;
    const wchar_t* expected;
};

TEST(TextUtilReplaceAll, ScansLeftToRightWithoutRescanning) {
    // Scanning resumes after each inserted replacement. So aaa with a→aa grows once, to six a's,
    // and aaa with aa→b matches only at 0, leaving ba. An empty find changes nothing.
    const ReplaceCase cases[] = {
        {L"aaa", L"a", L"aa", L"aaaaaa"},
        {L"xyx", L"x", L"xyx", L"xyxyxyx"},
        {L"aaaa", L"aa", L"b", L"bb"},
        {L"aaa", L"aa", L"b", L"ba"},
        {L"&l&lt;t;", L"&lt;", L"<", L"&l<t;"},
        {L"a.b.c", L".", L"", L"abc"},
        {L"abc", L"x", L"y", L"abc"},
        {L"", L"a", L"b", L""},
        {L"abc", L"", L"x", L"abc"},
        {L"abc", L"abc", L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring text = c.target;
        TextUtil::replaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.target << " / " << c.find << " / " << c.replacement;
    }
}

struct SplitCase {
    const wchar_t* text;
    const wchar_t* separator;
    std::vector<std::wstring> pieces;
    bool several;
};

TEST(TextUtilSplit, KeepsEmptyPieces) {
    // The result is true only when the separator occurs. Matches are taken left to right without
    // overlap, so aaa split by aa gives an empty piece and a. A trailing separator adds a trailing
    // empty piece, and an empty separator leaves the text whole.
    const SplitCase cases[] = {
        {L"a,b,c", L",", {L"a", L"b", L"c"}, true},
        {L"", L",", {L""}, false},
        {L"abc", L",", {L"abc"}, false},
        {L",", L",", {L"", L""}, true},
        {L"a,,b,", L",", {L"a", L"", L"b", L""}, true},
        {L"a{}b{}", L"{}", {L"a", L"b", L""}, true},
        {L"aaa", L"aa", {L"", L"a"}, true},
        {L"abc", L"", {L"abc"}, false},
        {L"", L"", {L""}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> pieces;
        EXPECT_EQ(TextUtil::split(c.text, c.separator, pieces), c.several) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(TextUtilSplit, AppendsToWhatTheListHolds) {
    // split appends to the list rather than clearing it first.
    std::vector<std::wstring> pieces = {L"x"};
    EXPECT_FALSE(TextUtil::split(L"y", L",", pieces));
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(TextUtilJoin, PutsSeparatorBetweenPieces) {
    EXPECT_EQ(TextUtil::join({}, L","), L"");
    EXPECT_EQ(TextUtil::join({L"a"}, L","), L"a");
    EXPECT_EQ(TextUtil::join({L"", L""}, L","), L",");
    EXPECT_EQ(TextUtil::join({L"onFormResize", L"main", L"640"}, L"!}}v{}!"),
              L"onFormResize!}}v{}!main!}}v{}!640");
    EXPECT_EQ(TextUtil::join({L"a", L"b"}, L""), L"ab");
}

TEST(TextUtilJoin, UndoesSplit) {
    // With the same separator, join gives back each text that split took apart, empty pieces
    // included.
    for (const wchar_t* text : {L"", L"a", L"a|b", L"|a||b|"}) {
        std::vector<std::wstring> pieces;
        TextUtil::split(text, L"|", pieces);
        EXPECT_EQ(TextUtil::join(pieces, L"|"), text);
    }
}

TEST(TextUtilUtf8ToWide, ConvertsAndReplacesIllFormedBytes) {
    std::wstring out = L"unchanged";
    // On null input the function returns false and leaves the output untouched.
    EXPECT_FALSE(TextUtil::utf8ToWide(nullptr, out));
    EXPECT_EQ(out, L"unchanged");

    ASSERT_TRUE(TextUtil::utf8ToWide("", out));
    EXPECT_EQ(out, L"");
    ASSERT_TRUE(TextUtil::utf8ToWide("caf\xC3\xA9 \xE2\x82\xAC", out));
    EXPECT_EQ(out, L"caf\u00E9 \u20AC");
    // The stray byte 0xFF becomes one U+FFFD, and its neighbours are kept.
    ASSERT_TRUE(TextUtil::utf8ToWide("a\xFF"
                                     "b",
                                     out));
    EXPECT_EQ(out, L"a\uFFFDb");
}

TEST(TextUtilUtf8ToWide, ConvertsLongTextsWhole) {
    // Ten thousand bytes check that long input converts in full.
    const std::string longText(10000, 'x');
    std::wstring out;
    ASSERT_TRUE(TextUtil::utf8ToWide(longText.c_str(), out));
    EXPECT_EQ(out, std::wstring(10000, L'x'));
}

} // namespace
} // namespace lyr
