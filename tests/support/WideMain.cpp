// The Windows test programs are linked with -municode, whose start-up code
// calls wmain; GoogleTest's own main is narrow.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
