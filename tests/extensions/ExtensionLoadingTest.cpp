// Extension files loaded into a registry under Wine: the small libraries of
// TestExtension.cpp copied into a scratch folder under the names a case
// gives, loaded by the full paths of a list.
#include "app/ExtensionFiles.h"
#include "bridge/RuntimeRegistry.h"
#include "payload/ProjectSettings.h"
#include "sdk/RuntimeModule.h"
#include "tests/support/FakeForm.h"
#include "tests/support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace lyr::test {
namespace {

// Builds the Wine path of a built test library: "Z:" plus the LYR_TEST_EXTENSIONS folder, widened
// byte by byte, then the name and ".lyd", with every '/' turned into '\'. For example, folder
// "/b/ext" and name "ext_two" give "Z:\b\ext\ext_two.lyd".
std::wstring builtExtension(const std::wstring& name) {
    const std::string folder = LYR_TEST_EXTENSIONS;
    std::wstring path = L"Z:" + std::wstring(folder.begin(), folder.end()) + L"/" + name + L".lyd";
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// Each test starts with a registry that has the application's extension files set and form 0
// added, so commands sent to form "0" have somewhere to go.
class ExtensionLoading : public ::testing::Test {
  protected:
    ExtensionLoading() {
        registry.setExtensionFiles(app::makeExtensionFiles());
        registry.addForm(0, &form);
    }
    // Shutting down here releases the modules and unloads their libraries before the members are
    // destroyed, as the last test checks for 0.lyd.
    ~ExtensionLoading() override { registry.shutdown(); }

    // Copies a built library into the folder under `fileName`.
    void place(const std::wstring& library, const std::wstring& fileName) {
        ASSERT_TRUE(
            CopyFileW(builtExtension(library).c_str(), folder.pathOf(fileName).c_str(), FALSE))
            << "copy " << std::string(library.begin(), library.end());
    }
    // Sends a command to form "0" with empty arguments and returns the text it answers.
    std::wstring call(const std::wstring& command) {
        return registry.dispatchCommand(command, L"0", L"");
    }
    // True only if the process already has a module mapped from exactly this path.
    // GetModuleHandleW looks the module up but never loads it.
    bool loaded(const std::wstring& fileName) const {
        return GetModuleHandleW(folder.pathOf(fileName).c_str()) != nullptr;
    }

    // Members are destroyed in reverse order, so the registry goes first, while the form it points
    // to and the folder its libraries came from still exist.
    TempDir folder;
    FakeForm form{0, L"main"};
    RuntimeRegistry registry;
};

// `loads` is both the expected result of loadExtensionFiles and whether the poll thread runs.
// `modules` lists the registered names in order. `libraries` is how many libraries stay loaded.
struct ListCase {
    const char* name;
    // (library, file name) in the folder, all of them listed.
    std::vector<std::pair<std::wstring, std::wstring>> files;
    bool loads;
    std::vector<std::wstring> modules;
    std::size_t libraries;
};

TEST_F(ExtensionLoading, AListLoadsCompletelyOrReportsFailure) {
    // A library can stay loaded with no modules, as in "zero instances". Every failing list keeps
    // no library.
    const ListCase cases[] = {
        {"no extension files", {}, false, {}, 0},
        {"two instances",
         {{L"ext_two", L"0.lyd"}},
         true,
         {L"lyr.Extensions.Test0", L"lyr.Extensions.Test1"},
         1},
        {"zero instances: loaded and kept", {{L"ext_zero", L"0.lyd"}}, true, {}, 1},
        {"a count of -1", {{L"ext_minus_one", L"0.lyd"}}, false, {}, 0},
        {"a null second instance", {{L"ext_null_second", L"0.lyd"}}, false, {}, 0},
        {"a failing second init: neither registered",
         {{L"ext_failing_second", L"0.lyd"}},
         false,
         {},
         0},
        {"no exports", {{L"ext_no_exports", L"0.lyd"}}, false, {}, 0},
        {"not a library", {{L"", L"0.lyd"}}, false, {}, 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and registry, with no form, so libraries kept by an
        // earlier case cannot change this case's handle checks.
        TempDir scratch;
        RuntimeRegistry local;
        local.setExtensionFiles(app::makeExtensionFiles());
        std::vector<std::wstring> paths;
        for (const auto& [library, fileName] : c.files) {
            // An empty library name writes a short text file instead, so the loader is given a
            // file that is not a library.
            if (library.empty())
                scratch.file(fileName, "MZ but nothing more");
            else
                ASSERT_TRUE(CopyFileW(builtExtension(library).c_str(),
                                      scratch.pathOf(fileName).c_str(), FALSE));
            paths.push_back(scratch.pathOf(fileName));
        }
        EXPECT_EQ(local.loadExtensionFiles(paths), c.loads);
        EXPECT_EQ(local.moduleNames(), c.modules);
        EXPECT_EQ(local.extensionLibraryCount(), c.libraries);
        EXPECT_EQ(local.pollThreadRunning(), c.loads) << "a poll thread only after a complete load";
        // Each case lists at most one file, so that file is mapped exactly when the case expects a
        // kept library.
        for (const auto& [library, fileName] : c.files)
            EXPECT_EQ(GetModuleHandleW(scratch.pathOf(fileName).c_str()) != nullptr,
                      c.libraries > 0);
        // After shutdown, every listed file must be unmapped, including those a successful load
        // kept.
        local.shutdown();
        for (const auto& [library, fileName] : c.files)
            EXPECT_EQ(GetModuleHandleW(scratch.pathOf(fileName).c_str()), nullptr) << "unloaded";
    }
}

TEST_F(ExtensionLoading, AMissingFileOrADirectoryFailsTheList) {
    // Creates a directory named 0.lyd, so the second load is given a directory that carries a
    // library's name.
    folder.dir(L"0.lyd");
    EXPECT_FALSE(registry.loadExtensionFiles({folder.pathOf(L"absent.lyd")}));
    EXPECT_FALSE(registry.loadExtensionFiles({folder.pathOf(L"0.lyd")}));
    EXPECT_FALSE(registry.pollThreadRunning());
    EXPECT_EQ(registry.extensionLibraryCount(), 0u);
}

// Nothing is loaded for its file extension: a planted file beside the named
// ones stays unloaded.
TEST_F(ExtensionLoading, OnlyTheListedFilesLoad) {
    place(L"ext_two", L"0.lyd");
    place(L"ext_same", L"planted.lyd");
    place(L"ext_zero", L"planted.dll");
    ASSERT_TRUE(registry.loadExtensionFiles({folder.pathOf(L"0.lyd")}));
    EXPECT_EQ(registry.extensionLibraryCount(), 1u);
    EXPECT_TRUE(loaded(L"0.lyd"));
    EXPECT_FALSE(loaded(L"planted.lyd"));
    EXPECT_FALSE(loaded(L"planted.dll"));
}

TEST_F(ExtensionLoading, TheFirstListedOfTwoSameNamedModulesWins) {
    place(L"ext_two", L"a.lyd");
    place(L"ext_same", L"b.lyd");
    // Runs the same two files in both orders, each time with a fresh registry.
    for (bool twoFirst : {true, false}) {
        SCOPED_TRACE(twoFirst ? "a, b" : "b, a");
        RuntimeRegistry local;
        local.setExtensionFiles(app::makeExtensionFiles());
        local.addForm(0, &form);
        std::vector<std::wstring> paths = {folder.pathOf(L"a.lyd"), folder.pathOf(L"b.lyd")};
        if (!twoFirst)
            std::swap(paths[0], paths[1]);
        ASSERT_TRUE(local.loadExtensionFiles(paths));
        // The tag answer shows which library's Test0 was registered: the one listed first.
        EXPECT_EQ(local.dispatchCommand(L"lyr.Extensions.Test0.tag", L"0", L""),
                  twoFirst ? L"ext_two" : L"ext_same");
        EXPECT_EQ(local.extensionLibraryCount(), 2u);
        // The other instance was initialised too, and stays loaded unreached.
        EXPECT_EQ(local.dispatchCommand(L"lyr.Extensions.Test0.inits", L"0", L""), L"1");
        EXPECT_TRUE(loaded(L"a.lyd") && loaded(L"b.lyd"));
        local.shutdown();
    }
}

TEST_F(ExtensionLoading, AFailureKeepsWhatLoadedBeforeIt) {
    place(L"ext_two", L"0.lyd");
    place(L"ext_minus_one", L"1.lyd");
    // The second file fails, but the first stays loaded and its modules stay registered.
    EXPECT_FALSE(registry.loadExtensionFiles({folder.pathOf(L"0.lyd"), folder.pathOf(L"1.lyd")}));
    EXPECT_FALSE(registry.pollThreadRunning());
    EXPECT_EQ(registry.extensionLibraryCount(), 1u);
    EXPECT_EQ(call(L"lyr.Extensions.Test1.tag"), L"ext_two");
}

TEST_F(ExtensionLoading, ModulesKnowTheRegistryAndTickOnceEnabled) {
    place(L"ext_two", L"0.lyd");
    ASSERT_TRUE(registry.loadExtensionFiles({folder.pathOf(L"0.lyd")}));
    EXPECT_EQ(registry.findModule(L"lyr.Extensions.Test1")->registry(), &registry);
    // 150 ms gives a running poll thread time to tick, so a "0" here shows that no tick happens
    // before polling is enabled.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(call(L"lyr.Extensions.Test1.ticks"), L"0") << "no tick before start-up finished";
    registry.setPollingEnabled();
    // Waits at most 100 × 20 ms, or about two seconds, for the first tick.
    for (int i = 0; i < 100 && call(L"lyr.Extensions.Test1.ticks") == L"0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(call(L"lyr.Extensions.Test1.ticks"), L"0");
    registry.shutdown();
    EXPECT_FALSE(loaded(L"0.lyd")) << "released and unloaded at shutdown";
}

// Writes ten one-byte modules and expects them named by index with no padding, so the tenth is
// 9.lyd and no 10.lyd exists.
TEST(ExtensionFilesWritten, TheTenthIsNine) {
    TempDir scratch;
    payload::ProjectSettings settings;
    for (int i = 0; i < 10; ++i) {
        payload::EmbeddedFile file;
        file.setContent(payload::Bytes{static_cast<std::uint8_t>('a' + i)});
        settings.extensionModules.push_back(std::move(file));
    }
    std::vector<std::wstring> written;
    ASSERT_TRUE(settings.writeExtensionModules(scratch.path().wstring(), written));
    ASSERT_EQ(written.size(), 10u);
    EXPECT_EQ(written.front(), L"0.lyd");
    EXPECT_EQ(written.back(), L"9.lyd");
    EXPECT_TRUE(scratch.exists(L"9.lyd"));
    EXPECT_FALSE(scratch.exists(L"10.lyd"));
}

} // namespace
} // namespace lyr::test
