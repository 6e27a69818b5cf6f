// Kiosk projects packed and run under Wine: start-up stops when the locking
// library cannot be bound, the movie's commands reach the library through
// the bridge, and the real library locks keys and the taskbar while the
// program runs and leaves nothing locked once it has ended.
#include "tests/kiosk/KioskTestSupport.h"
#include "tests/support/LockTestSupport.h"
#include "tests/support/CommandSession.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

using kiosklock::test::InputWindow;
using kiosklock::test::pressChord;
using kiosklock::test::ShellStandIn;

constexpr WORD kKioskLibraryId = 140;

BOOL CALLBACK firstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;
}

// The runtime with `image` as its locking library, followed by the project's
// payload.
void writeKioskProjector(const fs::path& target, const payload::Bytes& image,
                         const payload::ProjectSettings& settings) {
    const fs::path runtime = target.parent_path() / L"runtime.exe";
    writeBareRuntime(runtime);
    WORD language = 0;
    {
        win::UniqueHmodule resources(LoadLibraryExW(
            runtime.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(resources);
        EnumResourceLanguagesW(resources.get(), L"BIN", MAKEINTRESOURCEW(kKioskLibraryId),
                               firstLanguage, reinterpret_cast<LONG_PTR>(&language));
    }
    HANDLE update = BeginUpdateResourceW(runtime.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    const bool replaced =
        UpdateResourceW(update, L"BIN", MAKEINTRESOURCEW(kKioskLibraryId), language,
                        const_cast<std::uint8_t*>(image.data()), static_cast<DWORD>(image.size()));
    ASSERT_TRUE(EndUpdateResourceW(update, replaced ? FALSE : TRUE) && replaced);
    auto bytes = readFile(runtime);
    const auto tail = payloadOf(settings);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    writeFile(target, bytes);
    fs::remove(runtime);
}

payload::ProjectSettings project(payload::StartMode mode, std::vector<swf::ScriptAction> script) {
    payload::ProjectSettings settings;
    settings.title = L"Kiosk";
    settings.startMode = mode;
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, std::move(script)), 40));
    return settings;
}

swf::ScriptAction command(const std::string& name) {
    return swf::ScriptAction::call(1, "lyr." + name, {"{formid}", argumentsText({})});
}

TEST(KioskProjector, StartUpStopsWhenTheLockingLibraryCannotBeBound) {
    const payload::Bytes library = lockingLibrary();
    ASSERT_FALSE(library.empty());
    struct Case {
        const char* name;
        payload::Bytes image;
    };
    const Case cases[] = {
        {"not a library", payload::Bytes(4096, 'x')},
        {"without wlVersion", withoutExport(library, "wlVersion")},
        {"without wlExit", withoutExport(library, "wlExit")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, temp;
        // A movie that ends the program at once, should start-up go on.
        ASSERT_NO_FATAL_FAILURE(
            writeKioskProjector(dir / L"kiosk.exe", c.image,
                                project(payload::kStartKiosk, {command("Application.exit")})));
        ChildProcess child(dir / L"kiosk.exe", dir.path(), temp.path());
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.waitForExit(60s), kExitFailure);
        EXPECT_TRUE(temp.entries().empty()) << "the workspace is removed";
    }
}

// Other projects neither need the library nor have the module: a damaged
// one does not stop them.
TEST(KioskProjector, AProjectThatIsNoKioskHasNoKioskModule) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    CommandSession session(dir.path());
    session.phase({{"Application.Kiosk.disableAltTab", {}, ""}, {"Application.exit", {}, ""}});
    ASSERT_NO_FATAL_FAILURE(writeKioskProjector(dir / L"plain.exe", payload::Bytes(4096, 'x'),
                                                project(payload::kStartNormal, session.script())));
    ChildProcess child(dir / L"plain.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    std::thread answerer([&] {
        EXPECT_TRUE(answerRuntimeError(
            child.id(), L"Error: couldn't locate runtime module: lyr.Application.Kiosk", 60s));
    });
    session.run(transcript, kMainFormPlayer);
    answerer.join();
    EXPECT_EQ(child.waitForExit(30s), 0u);
}

// The recording library in place of the real one: what reaches it from the
// movie, with the calling form's own window, and its release at the end.
TEST(KioskProjector, TheMoviesCommandsReachTheLibrary) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    const fs::path record = dir / L"calls.txt";
    std::unique_ptr<ChildProcess> child;
    HWND form = nullptr;
    CommandSession session(dir.path());
    session.phase(
        {
            {"Application.Kiosk.disableAltEsc", {}, ""},
            {"Application.Kiosk.enableAltEsc", {}, ""},
            {"Application.Kiosk.disableAltTab", {"extra", "arguments"}, ""},
            {"Application.Kiosk.disableWindowsTaskbar", {}, ""},
            {"Application.Kiosk.disableCtrlAltDel", {}, ""},
            {"Application.Kiosk.installLoginScreen", {}, ""},
            {"Application.Kiosk.disableCtrlAltDel", {}, ""},
            {"Application.Kiosk.uninstallLoginScreen", {}, ""},
        },
        [&] { form = waitForWindow(child->id(), L"LYRPELL3WINDOW", L"main window", 10s); });
    session.phase({{"Application.exit", {}, ""}});
    ASSERT_NO_FATAL_FAILURE(writeKioskProjector(dir / L"kiosk.exe", recordingLibrary(),
                                                project(payload::kStartKiosk, session.script())));
    child = std::make_unique<ChildProcess>(
        dir / L"kiosk.exe", dir.path(), temp.path(),
        std::map<std::wstring, std::wstring>{{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()},
                                             {L"LYR_KIOSKLOCK_RECORD", record.wstring()}});
    ASSERT_TRUE(child->started());
    session.run(transcript, kMainFormPlayer);
    EXPECT_EQ(child->waitForExit(30s), 0u);
    ASSERT_NE(form, nullptr);

    const auto bytes = readFile(record);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    const std::vector<std::string> expected = {
        "wlDisableKey " + std::to_string(HandleToLong(form)) + " 27 1 1",
        "wlDisableKey 0 27 1 0",
        "wlDisableKey 0 9 1 1",
        "wlDisableItem 5 1",
        "wlIsGinaInstalled",
        "wlIsGinaInstalled",
        "wlInstallGina 25",
        "wlIsGinaInstalled",
        "wlDisableKey 0 46 3 1",
        "wlIsGinaInstalled",
        "wlUninstallGina 26",
        // At shutdown the library puts back what it locked before it is freed.
        "wlExit",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(temp.entries().empty()) << "the workspace is removed with the library file";
}

// The real library: while the program runs a disabled key combination sent
// as a person would type it does not reach the focused window and the
// taskbar is hidden; once the program has ended, without enabling anything,
// the keys arrive again and the taskbar is back.
TEST(KioskProjector, LocksDownWhileRunningAndLeavesNothingLocked) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    // Declared first, so that they outlive the program even when a check
    // fails early: the child is then killed, which frees the keys with its
    // hooks, and these windows go with the test.
    ShellStandIn shell;
    InputWindow window;
    auto focusInput = [&] {
        window.clear();
        SetForegroundWindow(window.get());
        SetFocus(window.get());
        kiosklock::test::pumpFor(50ms);
    };
    CommandSession session(dir.path());
    session.phase(
        {
            {"Application.Kiosk.disableAltTab", {}, ""},
            {"Application.Kiosk.disableWinKey", {}, ""},
            {"Application.Kiosk.disableWindowsTaskbar", {}, ""},
        },
        [&] {
            EXPECT_TRUE(kiosklock::test::waitUntil(
                [&] { return !ShellStandIn::visible(shell.taskbar()); }));
            focusInput();
            pressChord({VK_MENU, VK_TAB});
            pressChord({VK_LWIN});
            pressChord({VK_TAB});
            EXPECT_EQ(window.received(), std::vector<int>({VK_MENU, VK_TAB}))
                << "only the Alt and the Tab pressed alone arrive";
        });
    session.phase({{"Application.Kiosk.enableAltTab", {}, ""}}, [&] {
        focusInput();
        pressChord({VK_MENU, VK_TAB});
        EXPECT_TRUE(window.got(VK_TAB));
    });
    session.phase({{"Application.Kiosk.disableAltTab", {}, ""}, {"Application.exit", {}, ""}});
    ASSERT_NO_FATAL_FAILURE(writeKioskProjector(dir / L"kiosk.exe", lockingLibrary(),
                                                project(payload::kStartKiosk, session.script())));
    ChildProcess child(dir / L"kiosk.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    session.run(transcript, kMainFormPlayer);
    EXPECT_EQ(child.waitForExit(30s), 0u);

    EXPECT_TRUE(kiosklock::test::waitUntil([&] { return ShellStandIn::visible(shell.taskbar()); }));
    focusInput();
    pressChord({VK_MENU, VK_TAB});
    pressChord({VK_LWIN});
    EXPECT_TRUE(window.got(VK_TAB));
    EXPECT_TRUE(window.got(VK_LWIN));
}

} // namespace
} // namespace lyr::test
