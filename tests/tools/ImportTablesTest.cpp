// What the shipped Windows files take from other DLLs, read from the built
// files of both Windows builds: the runtime, the stand-in control and the
// locking library. A plain import that is not one of the system's protected
// DLLs (the "KnownDLLs", which the loader always takes from the system
// folder) would be looked for beside the executable before the program's
// first line runs; such a DLL must be delay-loaded, so that it is loaded
// only after the runtime has fixed its DLL search path. (GNU ld leaves the
// delay-load directory empty: a delay-loaded DLL shows in neither table, and
// the import table alone decides.)
#include "tools/packer/ProjectJson.h"
#include "tools/packer/executable/PeTables.h"

#include "payload/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

namespace lyr::pack::exe {
namespace {

namespace fs = std::filesystem;

// The KnownDLLs of current Windows that a MinGW-built file may import.
const std::set<std::string> kProtectedDlls = {
    "advapi32.dll", "combase.dll", "comdlg32.dll", "gdi32.dll",   "imm32.dll",
    "kernel32.dll", "msvcrt.dll",  "ntdll.dll",    "ole32.dll",   "oleaut32.dll",
    "rpcrt4.dll",   "sechost.dll", "setupapi.dll", "shcore.dll",  "shell32.dll",
    "shlwapi.dll",  "user32.dll",  "ws2_32.dll",   "psapi.dll",   "imagehlp.dll",
    "normaliz.dll", "nsi.dll",     "msctf.dll",    "wldap32.dll", "clbcatq.dll"};

// The shipped files, relative to a Windows build tree.
const char* const kShippedFiles[] = {"app/lyrprojector.exe", "flashhost/lyrstandin.ocx",
                                     "kiosklock/kiosklock.dll"};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The Windows build trees beside (or, under Wine, including) this one that
// exist; a tree not built is left out.
std::vector<fs::path> windowsBuilds() {
    std::vector<fs::path> found;
    const std::string list = LYR_WINDOWS_BUILDS;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find('|', at), list.size());
        std::string unixPath = list.substr(at, end - at);
#ifdef _WIN32
        unixPath = "Z:" + unixPath; // Wine shows the Unix root as drive Z:
#endif
        if (!unixPath.empty() && fs::exists(pathFromUtf8(unixPath) / "build.ninja"))
            found.push_back(pathFromUtf8(unixPath));
        at = end + 1;
    }
    return found;
}

TEST(ImportTables, EveryPlainImportIsAProtectedSystemDll) {
    const auto builds = windowsBuilds();
    if (builds.empty())
        GTEST_SKIP() << "no Windows build beside this one: " << LYR_WINDOWS_BUILDS;
    std::set<bool> kinds;
    for (const fs::path& build : builds) {
        for (const char* name : kShippedFiles) {
            const fs::path file = build / name;
            SCOPED_TRACE(pathToUtf8(file));
            const auto bytes = payload::readWholeFile(file);
            ASSERT_TRUE(bytes) << "not built";
            const auto tables = readPeTables(*bytes);
            ASSERT_TRUE(tables) << "not a readable PE file";
            kinds.insert(tables->pe32Plus);
            std::set<std::string> plain;
            for (const std::string& dll : tables->imports)
                plain.insert(lower(dll));
            EXPECT_TRUE(plain.count("kernel32.dll")) << "the import table was not read";
            for (const std::string& dll : plain)
                EXPECT_TRUE(kProtectedDlls.count(dll))
                    << dll << " is imported plainly: delay-load it";
        }
    }
    if (builds.size() == 2) {
        EXPECT_EQ(kinds, (std::set<bool>{false, true})) << "a PE32 and a PE32+ build";
    }
}

TEST(ImportTables, ADamagedFileIsRefused) {
    const auto builds = windowsBuilds();
    if (builds.empty())
        GTEST_SKIP() << "no Windows build beside this one";
    auto bytes = payload::readWholeFile(builds.front() / kShippedFiles[0]);
    ASSERT_TRUE(bytes);
    const auto whole = readPeTables(*bytes);
    ASSERT_TRUE(whole);
    // Cut inside the sections: a table lies past the end.
    bytes->resize(bytes->size() / 3);
    EXPECT_FALSE(readPeTables(*bytes));
    EXPECT_FALSE(readPeTables(bytes::Bytes{'M', 'Z'}));
}

} // namespace
} // namespace lyr::pack::exe
