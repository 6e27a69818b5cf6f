// The names the locking library exports, read from the files of both
// Windows builds beside this one. The runtime binds the entry points by
// their plain names; a 32-bit build that kept the "@n" suffixes of the
// Windows API convention (a lost --kill-at) would stop every kiosk project,
// and the 32-bit build never runs here.
#include "kiosklock/EntryPoints.h"
#include "payload/WholeFile.h"
#include "tools/packer/executable/PeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kiosklock {
namespace {

std::vector<std::string> entryPointNames() {
#define KIOSKLOCK_NAME(name, parameters, arguments) #name,
    std::vector<std::string> names = {KIOSKLOCK_ENTRY_POINTS(KIOSKLOCK_NAME)};
#undef KIOSKLOCK_NAME
    std::sort(names.begin(), names.end());
    return names;
}

TEST(KioskLockExports, BothBuildsExportEveryEntryPointByItsPlainName) {
    const std::vector<std::string> expected = entryPointNames();
    ASSERT_EQ(expected.size(), 26u);
    struct Build {
        const char* folder;
        bool pe32Plus;
    };
    const Build builds[] = {{"win64", true}, {"win32", false}};
    std::vector<std::string> missing;
    for (const Build& build : builds) {
        for (const char* file : {"kiosklock.dll", "kiosklock_recording.dll"}) {
            const std::filesystem::path path =
                std::filesystem::path(LYR_BUILD_ROOT) / build.folder / "kiosklock" / file;
            SCOPED_TRACE(path.string());
            const auto bytes = lyr::payload::readWholeFile(path);
            if (!bytes) {
                missing.push_back(path.string());
                continue;
            }
            const auto tables = lyr::pack::exe::readPeTables(*bytes);
            ASSERT_TRUE(tables.has_value());
            EXPECT_EQ(tables->pe32Plus, build.pe32Plus);
            std::vector<std::string> exports = tables->exports;
            std::sort(exports.begin(), exports.end());
            EXPECT_EQ(exports, expected);
        }
    }
    if (!missing.empty()) {
        std::string list;
        for (const std::string& path : missing)
            list += "\n  " + path;
        GTEST_SKIP() << "not built beside this build:" << list;
    }
}

} // namespace
} // namespace kiosklock
