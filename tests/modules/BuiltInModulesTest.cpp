// Which built-in modules a project gets, registered against the fake
// application, and the commands of the modules that only some projects have
// (Screensaver, and Kiosk as far as its commands reach the bound library).
#include "tests/modules/ModuleCommandsFixture.h"

#include "kiosklock/Binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lyr::test {
namespace {

using Names = std::vector<std::wstring>;

TEST_F(ModuleCommands, EachKindOfProjectGetsItsModules) {
    kiosklock::Binding library;
    struct Case {
        int startMode;
        Names modules;
    };
    const Case cases[] = {
        {payload::kStartNormal,
         {L"lyr.Application", L"lyr.Application.Library", L"lyr.Application.Timer"}},
        {payload::kStartScreensaver,
         {L"lyr.Application", L"lyr.Application.Library", L"lyr.Application.Screensaver",
          L"lyr.Application.Timer"}},
        {payload::kStartKiosk,
         {L"lyr.Application", L"lyr.Application.Kiosk", L"lyr.Application.Library",
          L"lyr.Application.Timer"}},
    };
    for (const Case& c : cases) {
        FakeModulesApp project;
        project.kioskLibrary = &library;
        modules::BuiltInModules builtIn;
        EXPECT_TRUE(builtIn.registerAll(project, c.startMode));
        EXPECT_EQ(project.registry().moduleNames(), c.modules) << "start mode " << c.startMode;
        // Only a kiosk project readies the locking library.
        EXPECT_EQ(project.calls,
                  c.startMode == payload::kStartKiosk ? Calls{L"prepareKioskLibrary"} : Calls{});
    }
}

// Modules registered before the failing one stay; none after it is added.
TEST_F(ModuleCommands, AKioskProjectWithoutItsLibraryDoesNotStart) {
    app.kioskLibrary = nullptr;
    EXPECT_FALSE(modules.registerAll(app, payload::kStartKiosk));
    EXPECT_EQ(app.registry().moduleNames(), Names{L"lyr.Application"});
}

TEST_F(ModuleCommands, ScreensaverCommandsTellTheCallingFormWhatEndsIt) {
    start(payload::kStartScreensaver);
    EXPECT_EQ(call(L"lyr.Application.Screensaver.mouseMoveExits", {L"true"}), L"");
    EXPECT_EQ(call(L"lyr.Application.Screensaver.keyPressExits", {L"yes"}), L"");
    EXPECT_EQ(call(L"lyr.Application.Screensaver.keyPressExits"), L"");
    EXPECT_EQ(caller.calls, (Calls{L"setMouseMoveExits true", L"setKeyPressExits false"}));
    EXPECT_EQ(main.calls, Calls{});
}

// The library the application bound is the one the commands call: a key
// combination with the calling form's window, a shell item without.
std::vector<std::wstring> libraryCalls;

int WINAPI recordDisableKey(int window, int virtualKey, int modifiers, int disable) {
    libraryCalls.push_back(L"key " + std::to_wstring(window) + L" " + std::to_wstring(virtualKey) +
                           L" " + std::to_wstring(modifiers) + L" " + std::to_wstring(disable));
    return 1;
}

int WINAPI recordDisableItem(int item, int disable) {
    libraryCalls.push_back(L"item " + std::to_wstring(item) + L" " + std::to_wstring(disable));
    return 1;
}

TEST_F(ModuleCommands, KioskCommandsCallTheBoundLibrary) {
    kiosklock::Binding library;
    library.wlDisableKey = &recordDisableKey;
    library.wlDisableItem = &recordDisableItem;
    app.kioskLibrary = &library;
    caller.window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4242));
    libraryCalls.clear();
    start(payload::kStartKiosk);
    EXPECT_EQ(call(L"lyr.Application.Kiosk.disableAltEsc"), L"");
    EXPECT_EQ(call(L"lyr.Application.Kiosk.enableWindowsTaskbar"), L"");
    EXPECT_EQ(libraryCalls, (std::vector<std::wstring>{
                                L"key 16962 27 1 1",
                                L"item " + std::to_wstring(kiosklock::kItemTaskbar) + L" 0"}));
}

} // namespace
} // namespace lyr::test
