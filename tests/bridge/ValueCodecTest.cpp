/*
 * Checks ValueCodec's three text helpers against tables of inputs and expected outputs, and checks
 * that RuntimeRegistry returns the same results through its own methods.
 */
#include "bridge/RuntimeRegistry.h"
#include "bridge/ValueCodec.h"

#include <gtest/gtest.h>

namespace lyr {
namespace {

struct Case {
    const wchar_t* in;
    const wchar_t* out;
};

// Only text that both starts and ends with a quote loses one quote at each end. A lone quote
// counts as both ends and leaves empty text.
TEST(ValueCodec, StripQuotesRemovesOneSurroundingPair) {
    const Case cases[] = {
        {L"", L""},
        {L"\"", L""},
        {L"\"\"", L""},
        {L"\"abc\"", L"abc"},
        {L"\"\"abc\"\"", L"\"abc\""},
        {L"\"a\"b\"", L"a\"b"},
        {L"\"abc", L"\"abc"},
        {L"abc\"", L"abc\""},
        {L"abc", L"abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueCodec::stripQuotes(c.in), c.out) << c.in;
}

// Text changes only when it starts and ends with a quote; then every quote in it, inner ones too,
// becomes @q@.
TEST(ValueCodec, QuoteForMovieMarksEveryQuoteOfAQuotedText) {
    const Case cases[] = {
        {L"", L""},
        {L"abc", L"abc"},
        {L"a\"b", L"a\"b"},
        {L"\"abc", L"\"abc"},
        {L"\"", L"@q@"},
        {L"\"abc\"", L"@q@abc@q@"},
        {L"\"a\"b\"", L"@q@a@q@b@q@"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueCodec::quoteForMovie(c.in), c.out) << c.in;
}

struct ListCase {
    const wchar_t* list;
    const wchar_t* separator;
    const wchar_t* expected;
};

// One surrounding quote pair is stripped from the whole list before it is split. An empty list
// gives [], while a quoted empty list gives one empty piece. An empty separator keeps the list
// whole, and "a||" gives three pieces.
TEST(ValueCodec, ListToArrayTextQuotesEachPiece) {
    const ListCase cases[] = {
        {L"", L"|", L"[]"},
        {L"a|b", L"|", L"[\"a\",\"b\"]"},
        {L"\"a|b\"", L"|", L"[\"a\",\"b\"]"},
        {L"a", L"|", L"[\"a\"]"},
        {L"\"\"", L"|", L"[\"\"]"},
        {L"a||", L"|", L"[\"a\",\"\",\"\"]"},
        {L"x\"y|z", L"|", L"[\"x@q@y\",\"z\"]"},
        {L"a|b", L"", L"[\"a|b\"]"},
        {L"a{}b", L"{}", L"[\"a\",\"b\"]"},
        {L"C:\\\\a.txt|D:\\\\b.txt", L"|", L"[\"C:\\\\a.txt\",\"D:\\\\b.txt\"]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueCodec::listToArrayText(c.list, c.separator), c.expected) << c.list;
}

TEST(ValueCodec, RegistryForwardsToTheCodec) {
    RuntimeRegistry registry;
    EXPECT_EQ(registry.stripQuotes(L"\"a\""), L"a");
    EXPECT_EQ(registry.quoteForMovie(L"\"a\""), L"@q@a@q@");
    EXPECT_EQ(registry.listToArrayText(L"a|b", L"|"), L"[\"a\",\"b\"]");
}

} // namespace
} // namespace lyr
