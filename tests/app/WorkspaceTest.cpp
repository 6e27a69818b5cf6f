#include "app/Workspace.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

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

// A name left by a crashed run must not stop the start: fresh values are tried,
// a bounded number of them.
TEST(Workspace, TakenNamesAreSkippedUpToTheBound) {
    namespace fs = std::filesystem;
    wchar_t tempText[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH, tempText), 0u);
    const fs::path temp =
        fs::path(tempText) / (L"wstaken" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(temp);
    ASSERT_TRUE(fs::create_directories(temp));
    const std::wstring tempPath = temp.wstring() + L"\\";
    const uint32_t first = 0x5EED0000u;

    // Take every name the attempts could reach, noting them as they are handed out.
    std::vector<std::wstring> taken;
    for (int i = 0; i < kWorkspaceAttempts; ++i) {
        auto made = createFreshWorkspace(tempPath, first);
        ASSERT_TRUE(made.has_value()) << "attempt " << i << " found no free name";
        EXPECT_EQ(fs::path(*made).parent_path(), temp);
        const std::wstring name = fs::path(*made).filename().wstring();
        EXPECT_EQ(name.rfind(L"wrd", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), L".~lk") << name;
        EXPECT_EQ(std::count(taken.begin(), taken.end(), name), 0) << name << " handed out twice";
        taken.push_back(name);
    }
    EXPECT_EQ(taken.front(), workspaceName(first));
    EXPECT_FALSE(createFreshWorkspace(tempPath, first).has_value())
        << "the attempts must stop at the bound";
    EXPECT_FALSE(createFreshWorkspace(tempPath + L"missing\\", first).has_value());
    fs::remove_all(temp);
}

} // namespace
} // namespace lyr::app
