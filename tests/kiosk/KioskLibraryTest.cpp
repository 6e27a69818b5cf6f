// Preparing the kiosk locking library: the runtime's BIN 140, written into
// the workspace and bound, or refused for every fault of image or workspace.
#include "modules/kiosk/KioskLibrary.h"
#include "payload/WholeFile.h"
#include "tests/support/TempDir.h"
#include "tests/kiosk/KioskTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lyr::test {
namespace {

// Every case starts a new KioskLibrary, so nothing prepared earlier carries over. prepare succeeds
// only for the intact image with an existing workspace; entryPoints is non-null exactly when it
// did, and only then is dwlGina2.dll found in the work folder.
TEST(KioskLibraryPreparation, FailsForEveryFaultOfTheImageOrTheWorkspace) {
    TempDir folders;
    folders.dir(L"work");
    const payload::Bytes good = recordingLibrary();
    // An empty recording library would make the first case match the "no resource" case and prove
    // nothing.
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* name;
        payload::Bytes image;
        std::wstring workspace;
        bool prepared;
    };
    const Case cases[] = {
        {"the library", good, folders.pathOf(L"work"), true},
        {"no resource", {}, folders.pathOf(L"work"), false},
        {"not a library", payload::Bytes(64, 'x'), folders.pathOf(L"work"), false},
        {"no workspace to write to", good, folders.pathOf(L"missing"), false},
        {"without wlVersion", withoutExport(good, "wlVersion"), folders.pathOf(L"work"), false},
        {"without wlDisableKey", withoutExport(good, "wlDisableKey"), folders.pathOf(L"work"),
         false},
        {"without wlExit", withoutExport(good, "wlExit"), folders.pathOf(L"work"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modules::KioskLibrary library;
        EXPECT_EQ(library.prepare(c.image, c.workspace), c.prepared);
        EXPECT_EQ(library.entryPoints() != nullptr, c.prepared);
        if (c.prepared) {
            EXPECT_TRUE(folders.exists(L"work\\dwlGina2.dll"));
        }
        // Unloading before deleting matters on Windows, where the file of a loaded module cannot
        // be deleted; the next case then starts with no library file in the workspace.
        library.unload();
        DeleteFileW(folders.pathOf(L"work\\dwlGina2.dll").c_str());
    }
}

// The runtime carries the locking library of this build as BIN 140.
TEST(KioskLibraryResource, IsTheBuiltLibrary) {
    // Loaded as a data file and image resource, so none of the runtime's code runs and only its
    // resources are read.
    HMODULE runtime = LoadLibraryExW(buildPath(LYR_RUNTIME_EXE).c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(runtime, nullptr);
    HRSRC info = FindResourceW(runtime, MAKEINTRESOURCEW(140), L"BIN");
    ASSERT_NE(info, nullptr);
    // LockResource points into the loaded image, which is valid only until FreeLibrary, so the
    // bytes are copied before the comparison and release.
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(runtime, info)));
    const payload::Bytes carried(data, data + SizeofResource(runtime, info));
    EXPECT_EQ(carried, payload::readWholeFile(buildPath(LYR_KIOSKLOCK_DLL)));
    FreeLibrary(runtime);
}

} // namespace
} // namespace lyr::test
