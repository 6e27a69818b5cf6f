// Command lines split into words as the system splits a program's own.
#include "common/win/CommandLine.h"

#include <gtest/gtest.h>

namespace lyr::win {
namespace {

TEST(CommandLineTest, SplitsIntoWords) {
    const struct {
        const wchar_t* line;
        std::vector<std::wstring> words;
    } cases[] = {
        {L"lyr.exe /s \"a b\"", {L"lyr.exe", L"/s", L"a b"}},
        {L"\"C:\\a dir\\lyr.scr\" /p 1234", {L"C:\\a dir\\lyr.scr", L"/p", L"1234"}},
        {nullptr, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandLineWords(c.line), c.words) << (c.line ? c.line : L"(none)");
}

} // namespace
} // namespace lyr::win
