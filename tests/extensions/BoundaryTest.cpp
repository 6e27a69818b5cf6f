// lyr::catchAll, the SDK's boundary helper: what a body answers passes
// through, and whatever it throws becomes the fallback.
#include "sdk/Boundary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace lyr {
namespace {

TEST(Boundary, AThrowingBodyGivesTheFallback) {
    EXPECT_STREQ(catchAll(L"", [] { return L"answer"; }), L"answer");
    EXPECT_STREQ(catchAll(L"", []() -> const wchar_t* { throw std::out_of_range("x"); }), L"");
    EXPECT_FALSE(catchAll(false, []() -> bool { throw 42; }));
    EXPECT_TRUE(catchAll(false, [] { return true; }));

    int ran = 0;
    catchAll([&] {
        ++ran;
        throw std::wstring(L"not an exception class");
    });
    EXPECT_EQ(ran, 1);
    static_assert(noexcept(catchAll([] { throw 1; })));
}

} // namespace
} // namespace lyr
