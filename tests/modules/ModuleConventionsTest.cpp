/*
 * Checks the helpers that the built-in module commands share: how an argument reads as an integer
 * or as true, how a result is quoted or written as an array, how a Command refuses a call before
 * running its body, and how a BuiltInModule keeps its commands by name. Each test calls a helper
 * directly, with a fake form where a calling form is needed.
 */
#include "modules/ModuleConventions.h"

#include "tests/support/FakeForm.h"

#include <gtest/gtest.h>

namespace lyr::modules {
namespace {

// Leading spaces are skipped and digits are read up to the first other character, so "  42abc"
// gives 42 and "x9" gives 0; values past the int range clamp to its ends.
TEST(ModuleConventions, IntegerArgumentsFollowTheDecimalRules) {
    const ArgumentList args{L"  42abc", L"-7", L"x9", L"99999999999", L"-99999999999", L"+3"};
    EXPECT_EQ(intArgument(args, 0), 42);
    EXPECT_EQ(intArgument(args, 1), -7);
    EXPECT_EQ(intArgument(args, 2), 0);
    EXPECT_EQ(intArgument(args, 3), 2147483647);
    // The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    EXPECT_EQ(intArgument(args, 4), -2147483647 - 1);
    EXPECT_EQ(intArgument(args, 5), 3);
    EXPECT_EQ(intArgument(args, 6), 0) << "a missing argument reads as 0";
}

TEST(ModuleConventions, OnlyExactTrueIsTrue) {
    EXPECT_TRUE(isTrue(L"true"));
    for (const wchar_t* other : {L"True", L"TRUE", L" true", L"true ", L"1", L"yes", L""})
        EXPECT_FALSE(isTrue(other)) << other;
}

TEST(ModuleConventions, QuotedAndArrayResults) {
    EXPECT_EQ(quotedText(L""), L"\"\"");
    EXPECT_EQ(quotedText(L"a\"b"), L"\"a\"b\"") << "nothing inside is escaped";
    EXPECT_EQ(arrayText(L"", L"|"), L"[]");
    EXPECT_EQ(arrayText(L"main", L"|"), L"[\"main\"]");
    EXPECT_EQ(arrayText(L"main|ab|out", L"|"), L"[\"main\",\"ab\",\"out\"]");
    // Inside an array a quote in a name becomes @q@, while quotedText leaves it as it is.
    EXPECT_EQ(arrayText(L"x\"y|z", L"|"), L"[\"x@q@y\",\"z\"]");
    // Quotes around the whole list belong to its first and last names.
    EXPECT_EQ(arrayText(L"\"x\"", L"|"), L"[\"@q@x@q@\"]");
    EXPECT_EQ(arrayText(L"\"a|b\"", L"|"), L"[\"@q@a\",\"b@q@\"]");
}

// With 2 arguments declared, a call with fewer arguments or with no calling form answers the
// fallback "false" without running the body; extra arguments are passed along but this body
// ignores them.
TEST(ModuleConventions, CommandCountsArgumentsBeforeRunning) {
    int runs = 0;
    Command command(
        L"take2", 2,
        [&runs](FormInterface&, const ArgumentList& a) {
            ++runs;
            return a[0] + a[1];
        },
        L"false");
    test::FakeForm form(3);
    EXPECT_EQ(command.name(), L"take2");
    EXPECT_STREQ(command.invoke(&form, {L"a"}), L"false");
    EXPECT_EQ(runs, 0) << "too few arguments: no effect";
    EXPECT_STREQ(command.invoke(&form, {L"a", L"b", L"ignored"}), L"ab");
    EXPECT_EQ(runs, 1);
    EXPECT_STREQ(command.invoke(nullptr, {L"a", L"b"}), L"false") << "no calling form";
    EXPECT_EQ(runs, 1);
}

// Adding a second command named "one" leaves the first in place, so methods() holds one entry and
// it answers "1".
TEST(ModuleConventions, ModuleAddsCommandsUnderTheirNamesFirstOneKept) {
    struct Sample final : BuiltInModule {
        Sample() : BuiltInModule(L"lyr.Sample") {}
        bool init() override {
            addCommand(L"one", 0, [](FormInterface&, const ArgumentList&) { return L"1"; });
            addCommand(L"one", 0, [](FormInterface&, const ArgumentList&) { return L"2"; });
            return true;
        }
    } module;
    ASSERT_TRUE(module.init());
    EXPECT_EQ(module.author(), kModuleAuthor);
    EXPECT_EQ(module.version(), L"1.0.0");
    EXPECT_EQ(module.methods().size(), 1u);
    test::FakeForm form(0);
    EXPECT_STREQ(module.findMethod(L"one")->invoke(&form, {}), L"1");
}

} // namespace
} // namespace lyr::modules
