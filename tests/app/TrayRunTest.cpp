// The tray icon of a packed projector in Wine's notification area: the
// project's own icon at start, its tooltip and balloon as the shell shows
// them, the tray menu opened by a real right click on the icon and an item
// chosen in it, the balloon click (which Wine's shell does not report, so it
// is sent to the main window the way the shell sends it), removal and
// showing again; and the splash's end reaching the main movie once its
// bridge has set itself up. Judged by the player transcript.
#include "tests/support/ProcessHarness.h"
#include "tests/support/ScriptedProject.h"
#include "tests/support/CommandSession.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/WineTray.h"
#include "tests/support/IconFixture.h"

#include <gtest/gtest.h>

#include <shellapi.h>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

fs::path trayExtension() {
    const std::string path = LYR_TRAY_EXTENSION;
    return fs::path(L"Z:" + std::wstring(path.begin(), path.end())).make_preferred();
}

// What the host set in the movie's "lyr.__callFunction", in order.
std::vector<std::wstring> hostCalls(const fs::path& transcript) {
    std::vector<std::wstring> out;
    for (const std::wstring& set : variablesSet(transcript, kMainFormPlayer)) {
        const std::wstring prefix = L"lyr.__callFunction | ";
        if (set.rfind(prefix, 0) == 0)
            out.push_back(set.substr(prefix.size()));
    }
    return out;
}

size_t countOf(const std::vector<std::wstring>& calls, const std::wstring& call) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// A visible menu window of the projector's process.
HWND openMenu(DWORD processId) {
    for (HWND menu : visibleWindowsOfClass(L"#32768")) {
        DWORD owner = 0;
        GetWindowThreadProcessId(menu, &owner);
        if (owner == processId)
            return menu;
    }
    return nullptr;
}

// How many pixels of the icon's window on the screen have that colour.
int pixelsOfColour(HWND icon, COLORREF colour) {
    RECT r{};
    GetWindowRect(icon, &r);
    HDC screen = GetDC(nullptr);
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += GetPixel(screen, x, y) == colour ? 1 : 0;
    ReleaseDC(nullptr, screen);
    return count;
}

// The project's icon of the tests: a plain green square.
constexpr COLORREF kProjectIconColour = RGB(0x20, 0xC0, 0x40);
// The blue of the executable's own icon.
constexpr COLORREF kRuntimeIconColour = RGB(32, 96, 176);

bool gone(size_t iconsBefore) {
    return waitFor([&] { return trayIconWindows().size() == iconsBefore; }, 10s);
}

TEST(TrayRun, IconMenuBalloonAndSplashEndReachTheMainMovie) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    const std::wstring splashClosed[] = {
        L"onSplashClosed!}}v{}!",
        L"lyr.__dispatchEvent!}}v{}!SplashClosed!}}v{}!Application!}}v{}!!}}v{}!status<{p}>true"};
    const size_t iconsBefore = trayIconWindows().size();
    DWORD processId = 0;
    HWND main = nullptr;

    CommandSession session(dir.path());
    session.phase(
        {{"initforms", {}, "", true},
         {"Extensions.Tray.item", {"Open"}, ""},
         {"Extensions.Tray.item", {"Quit"}, ""},
         {"Extensions.Tray.mode", {"function"}, ""},
         {"Extensions.Tray.tip", {"lyr tray"}, ""},
         {"Extensions.Tray.balloon",
          {"Hello", "Balloon body", "info", "10000", "onBalloonClicked"},
          ""}},
        [&] {
            // Held during start-up, sent once the bridge asked for the forms.
            EXPECT_TRUE(waitFor(
                [&] {
                    const auto calls = hostCalls(transcript);
                    return countOf(calls, splashClosed[1]) == 1;
                },
                10s))
                << "no SplashClosed record";
            const auto calls = hostCalls(transcript);
            EXPECT_EQ(countOf(calls, splashClosed[0]), 1u);
            auto legacy = std::find(calls.begin(), calls.end(), splashClosed[0]);
            ASSERT_NE(legacy, calls.end());
            EXPECT_EQ(*(legacy + 1), splashClosed[1]) << "the legacy call comes first";

            const auto icons = trayIconWindows();
            ASSERT_EQ(icons.size(), iconsBefore + 1) << "no icon at start";
            const POINT centre = centreOf(icons.back());
            // The project's icon, a plain green square, not the executable's.
            HDC screen = GetDC(nullptr);
            const COLORREF pixel = GetPixel(screen, centre.x, centre.y);
            ReleaseDC(nullptr, screen);
            EXPECT_EQ(pixel, RGB(0x20, 0xC0, 0x40));

            mouseAt({centre.x - 1, centre.y}, {});
            mouseAt(centre, {});
            EXPECT_TRUE(waitFor(
                [] {
                    const auto tips = shownTooltips(false);
                    return std::find(tips.begin(), tips.end(), L"lyr tray") != tips.end();
                },
                10s))
                << "the tooltip is not shown";
            EXPECT_TRUE(waitFor(
                [] {
                    const auto balloons = shownTooltips(true);
                    return std::find(balloons.begin(), balloons.end(), L"Balloon body") !=
                           balloons.end();
                },
                15s))
                << "the balloon is not shown";

            // A real right click on the icon opens the tray menu.
            mouseAt(centre, {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
            ASSERT_TRUE(waitFor([&] { return openMenu(processId) != nullptr; }, 10s))
                << "no tray menu";
            pressKeys({VK_DOWN, VK_DOWN, VK_RETURN});
            EXPECT_TRUE(waitFor([&] { return openMenu(processId) == nullptr; }, 10s));
            const std::wstring record = L"lyr.__dispatchEvent!}}v{}!TrayMenuClick_Quit!}}v{}!"
                                        L"Menu.Tray!}}v{}!!}}v{}!status<{p}>true";
            EXPECT_TRUE(waitFor(
                [&] {
                    const auto now = hostCalls(transcript);
                    return countOf(now, record) == 1 &&
                           countOf(now, L"onTrayMenuClick_Quit!}}v{}!true") == 1;
                },
                10s))
                << "no TrayMenuClick_Quit by the function mode";

            PostMessageW(main, WM_USER + 1, 1, NIN_BALLOONUSERCLICK);
            EXPECT_TRUE(waitFor(
                [&] { return countOf(hostCalls(transcript), L"onBalloonClicked!}}v{}!") == 1; },
                10s))
                << "the balloon's tag was not called";
        });
    session.phase({{"Extensions.Tray.remove", {}, ""}},
                  [&] { EXPECT_TRUE(gone(iconsBefore)) << "the icon stays after removal"; });
    session.phase({{"Extensions.Tray.show", {}, ""}}, [&] {
        EXPECT_TRUE(waitFor([&] { return trayIconWindows().size() == iconsBefore + 1; }, 10s))
            << "the icon does not come back";
    });
    session.phase({{"Application.exit", {}, ""}});

    payload::ProjectSettings settings;
    settings.title = L"Tray";
    settings.showInTaskbar = true;
    settings.trayIconAtStart = true;
    settings.trayIcon.setContent(iconFile({{16, 0xFF20C040}, {32, 0xFF20C040}}),
                                 payload::ScrambleVariant::Tray);
    settings.splashEnabled = true;
    settings.splashWidth = 120;
    settings.splashHeight = 80;
    settings.splashDuration = 200;
    settings.splashPicture.setContent(bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}),
                                      payload::ScrambleVariant::Splash);
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, session.script()), 300));
    payload::EmbeddedFile extension;
    extension.setContent(readFile(trayExtension()));
    settings.extensionModules.push_back(std::move(extension));
    writeProjector(dir / L"tray.exe", settings);

    ChildProcess child(dir / L"tray.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    processId = child.id();
    main = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"main window", 30s);
    ASSERT_NE(main, nullptr);
    session.run(transcript, kMainFormPlayer);
    EXPECT_EQ(child.waitForExit(30s), 0u);
    // Wine also drops the icons of a window that is destroyed, so this shows
    // only that nothing is left; the removal itself is the tray's own test.
    EXPECT_TRUE(gone(iconsBefore)) << "the icon outlives the projector";
}

// Without a usable icon of its own (none, or a file that is no icon) the
// project shows the executable's icon at start.
TEST(TrayRun, WithoutAUsableIconOfItsOwnTheExecutablesIsShown) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> icon;
    } cases[] = {{"no icon", {}},
                 {"not an icon", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, temp;
        const size_t iconsBefore = trayIconWindows().size();
        payload::ProjectSettings settings;
        settings.title = L"Tray";
        settings.trayIconAtStart = true;
        if (!c.icon.empty())
            settings.trayIcon.setContent(c.icon, payload::ScrambleVariant::Tray);
        settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, {}), 300));
        writeProjector(dir / L"tray.exe", settings);

        ChildProcess child(dir / L"tray.exe", dir.path(), temp.path());
        ASSERT_TRUE(child.started());
        HWND main = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"main window", 30s);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(waitFor([&] { return trayIconWindows().size() == iconsBefore + 1; }, 10s))
            << "no icon at start";
        const HWND icon = trayIconWindows().back();
        EXPECT_TRUE(waitFor([&] { return pixelsOfColour(icon, kRuntimeIconColour) >= 100; }, 5s))
            << "not the executable's icon";
        PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(child.waitForExit(30s), 0u);
        EXPECT_TRUE(gone(iconsBefore));
    }
}

} // namespace
} // namespace lyr::test
