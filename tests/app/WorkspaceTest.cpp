#include "app/Workspace.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace lyr::app {
namespace {

TEST(Workspace, ValueMixesClockProcessAndThread) {
    // High half from clock ^ pid, low half from thread ^ pid.
    EXPECT_EQ(workspaceValue(0x12345678u, 0x0000ABCDu, 0x00001111u), 0x1234BADCu);
    EXPECT_EQ(workspaceValue(0xFFFF0000u, 0xFFFF0000u, 0x0000FFFFu), 0x0000FFFFu);
    EXPECT_EQ(workspaceName(0x1234BADCu), L"wrd1234badc.~lk");
    EXPECT_EQ(workspaceName(0x2Au), L"wrd2a.~lk");
}

TEST(Workspace, ExistingDirectoryFailsAndRemovalTakesEverything) {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const uint32_t value = 0xC0DE0000u | (GetCurrentProcessId() & 0xFFFF);

    auto made = createWorkspace(temp, value);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, std::wstring(temp) + workspaceName(value));
    EXPECT_FALSE(createWorkspace(temp, value).has_value()) << "an existing directory must fail";

    namespace fs = std::filesystem;
    fs::create_directories(fs::path(*made) / L"sub");
    for (const wchar_t* name : {L"0.lyd", L"~swd0.dat", L"sub\\inner.txt"}) {
        HANDLE f = CreateFileW((*made + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE) << name;
        CloseHandle(f);
    }
    removeWorkspace(*made);
    EXPECT_FALSE(fs::exists(*made));
}

} // namespace
} // namespace lyr::app
