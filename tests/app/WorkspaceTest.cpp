#include "app/Workspace.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
    EXPECT_EQ(made->directory, std::wstring(temp) + workspaceName(value));
    EXPECT_FALSE(createWorkspace(temp, value).has_value()) << "an existing directory must fail";

    namespace fs = std::filesystem;
    const fs::path directory = made->directory;
    fs::create_directories(directory / L"sub");
    for (const wchar_t* name : {L"0.lyd", L"~swd0.dat", L"sub\\inner.txt"}) {
        HANDLE f = CreateFileW((made->directory + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE) << name;
        CloseHandle(f);
    }
    removeWorkspace(*made);
    EXPECT_FALSE(fs::exists(directory));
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
        EXPECT_EQ(fs::path(made->directory).parent_path(), temp);
        const std::wstring name = fs::path(made->directory).filename().wstring();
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

// A start removes what runs that are gone left behind, and nothing of a run
// that is alive, nor anything that is not a workspace.
TEST(Workspace, StaleWorkspacesOfGoneRunsAreRemoved) {
    namespace fs = std::filesystem;
    wchar_t tempText[MAX_PATH + 1];
    ASSERT_GT(GetTempPathW(MAX_PATH, tempText), 0u);
    const fs::path temp =
        fs::path(tempText) / (L"wsstale" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(temp);
    ASSERT_TRUE(fs::create_directories(temp));
    const std::wstring tempPath = temp.wstring() + L"\\";

    auto own = createWorkspace(tempPath, 0x1000);
    auto alive = createWorkspace(tempPath, 0x2000);
    auto gone = createWorkspace(tempPath, 0x3000);
    ASSERT_TRUE(own && alive && gone);
    fs::create_directories(fs::path(gone->directory) / L"sub");
    std::ofstream(fs::path(gone->directory) / L"0.lyd") << "module";
    gone->lock.reset(); // what the system does when a run is killed

    // Without a lock: one untouched for longer than the grace time (killed
    // between making its folder and its lock), and one just made.
    const std::wstring unlockedOld = tempPath + workspaceName(0x4000);
    const std::wstring unlockedNew = tempPath + workspaceName(0x5000);
    ASSERT_TRUE(CreateDirectoryW(unlockedOld.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(unlockedNew.c_str(), nullptr));
    {
        win::UniqueFile folder(CreateFileW(unlockedOld.c_str(), FILE_WRITE_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(folder);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
        t.QuadPart -= (kUnlockedWorkspaceGraceMs + 60 * 1000) * 10000;
        const FILETIME old{t.LowPart, t.HighPart};
        ASSERT_TRUE(SetFileTime(folder.get(), nullptr, nullptr, &old));
    }
    const fs::path notAWorkspace = temp / L"wrdnotes";
    fs::create_directories(notAWorkspace);

    EXPECT_EQ(removeStaleWorkspaces(tempPath, own->directory), 2);
    EXPECT_TRUE(fs::exists(own->directory));
    EXPECT_TRUE(fs::exists(fs::path(alive->directory) / kWorkspaceLockName));
    EXPECT_FALSE(fs::exists(gone->directory));
    EXPECT_FALSE(fs::exists(unlockedOld));
    EXPECT_TRUE(fs::exists(unlockedNew));
    EXPECT_TRUE(fs::exists(notAWorkspace));

    // The owner lets go of its lock, and its workspace goes whole.
    removeWorkspace(*alive);
    EXPECT_TRUE(alive->directory.empty());
    EXPECT_EQ(removeStaleWorkspaces(tempPath, own->directory), 0);
    const std::wstring ownDirectory = own->directory;
    removeWorkspace(*own);
    EXPECT_FALSE(fs::exists(ownDirectory));
    fs::remove_all(temp);
}

} // namespace
} // namespace lyr::app
