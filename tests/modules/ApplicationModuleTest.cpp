// The Application module in a packed projector under Wine: one process, one
// scripted movie calling every command, the effects read from outside.
#include "tests/support/CommandSession.h"

#include "common/text/Utf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

using swf::ScriptAction;

LONG_PTR styleOf(HWND window) {
    return GetWindowLongPtrW(window, GWL_STYLE);
}

bool hasTopmostBit(HWND window) {
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Whether SetWindowPos put the window into the topmost band. This Wine
// places an owner that enters the band beneath its owned windows and marks
// only those topmost, so there the bit shows on the forms it owns.
bool enteredTopmostBand(HWND window) {
    // A topmost bit of its own settles it; otherwise the owned windows are checked.
    if (hasTopmostBit(window))
        return true;
    // Walks every top-level window from the top of the z-order, looking for one owned by this
    // window that carries the bit.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == window && hasTopmostBit(w))
            return true;
    return false;
}

RECT rectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The top-level window of the process whose top-left corner is there.
HWND windowAt(DWORD processId, int x, int y) {
    // Walks the top-level windows from the top of the z-order. The first with this process id and
    // this screen position of its top-left corner wins; nullptr comes back when none match. The
    // forms are told apart by the places they were created at.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        RECT r{};
        GetWindowRect(w, &r);
        if (owner == processId && r.left == x && r.top == y)
            return w;
    }
    return nullptr;
}

// Presses the caption's minimise button: the mouse press and release the
// system's caption handling receives, at the button, which is found by asking
// the window what lies under points of its caption. (This Wine does not route
// injected input from another process to the caption, so the two mouse
// messages are posted.)
void clickMinimizeButton(HWND window) {
    const RECT r = rectOf(window);
    // The caption's middle row in screen coordinates: below the sizing frame by half a caption
    // height.
    const int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    // Scans leftward from the window's last column, asking at each point what lies there, until
    // the minimise button answers. x then ends on the button's rightmost column.
    int x = r.right - 1;
    for (; x > r.left; --x) {
        DWORD_PTR hit = 0;
        // The call gives up after 2 s, or at once if the window is hung, so a stuck projector
        // cannot stall the scan; hit then stays 0.
        SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000,
                            &hit);
        if (hit == HTMINBUTTON)
            break;
    }
    // Reaching the left edge means that no point answered HTMINBUTTON.
    ASSERT_GT(x, r.left) << "no minimise button on the caption";
    // Moves four pixels in from the button's right edge, so the press lands inside the button.
    x -= 4;
    SetCursorPos(x, y);
    // WM_NCLBUTTONDOWN takes the hit code in wParam and screen coordinates in lParam. The release
    // follows it in the same queue.
    PostMessageW(window, WM_NCLBUTTONDOWN, HTMINBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, 0);
}

payload::ProtectedValue protectedValue(const std::wstring& plain) {
    payload::ProtectedValue value;
    // A value that cannot be protected fails the test but is still returned, so the settings can
    // still be written.
    EXPECT_TRUE(value.setPlainText(plain));
    return value;
}

std::string utf8(const fs::path& path) {
    // Paths go into scripts and expected answers as UTF-8.
    return text::wideToUtf8(path.wstring());
}

// Every command of lyr.Application with too few arguments: no effect, the
// command's "nothing" result.
std::vector<CommandStep> tooFewArguments() {
    // The bare setEnvVar comes before the getEnvVar of the same name, which answers empty because
    // nothing was set. The getters answer their quoted not-found or empty text, and createForm
    // answers "false".
    return {
        {"Application.createForm", {"a", "standard", "m.swf", "1", "2", "3"}, "false"},
        {"Application.delay", {}, ""},
        {"Application.exitWithCode", {}, ""},
        {"Application.exitWithModalResult", {}, ""},
        {"Application.getCMDParams", {}, "\"\""},
        {"Application.getEnvVar", {}, ""},
        {"Application.getSecureVar", {}, "\"lyr_notfound\""},
        {"Application.getGlobalVar", {}, "\"lyr_notfound\""},
        {"Application.minimizeToTray", {}, ""},
        {"Application.printVar", {"text"}, ""},
        {"Application.say", {}, ""},
        {"Application.setEnvVar", {"LYR_ONLY_NAME"}, ""},
        {"Application.shake", {}, ""},
        {"Application.settitle", {}, ""},
        {"Application.switchFullScreen", {}, ""},
        {"Application.getEnvVar", {"LYR_ONLY_NAME"}, ""},
    };
}

TEST(ApplicationModule, EveryCommandInOneProjector) {
    // Two temporary folders; dir holds the projector, its movies, the transcript and the gate
    // file.
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    const fs::path madeMovie = dir / L"made.swf";
    // The run-time form's movie hands back a modal result once let through.
    writeFile(madeMovie, scriptedMovie(10,
                                       {ScriptAction::waitFor(1, utf8(dir / L"made-gate")),
                                        ScriptAction::call(1, "lyr.Application.exitWithModalResult",
                                                           {"{formid}", argumentsText({"done"})})},
                                       "000002"));

    // These are filled in only once the child runs. The phase checks capture them by reference and
    // run later, from session.run, so they see the handles.
    HWND main = nullptr, other = nullptr, made = nullptr, borderless = nullptr;
    DWORD processId = 0;
    // Saved after the first restore and compared with once full screen is left.
    LONG_PTR windowedStyle = 0;
    RECT windowedRect{};
    // getpath answers the projector's full path, in UTF-8.
    const std::string exe = utf8(dir / L"mods.exe");

    CommandSession session(dir.path());
    session.phase(tooFewArguments());
    // Command-line parameters 1 and 2 are "a b" and "second", while 0, -1 and 3 answer empty.
    // Values come back quoted, with backslashes doubled and quotes written @q@. A second "made"
    // and a missing movie both fail. The name q"n|x is listed as q@q@n and x.
    session.phase(
        {
            {"Application.deleteForm", {"x"}, ""},
            {"Application.doEvents", {}, ""},
            {"Application.showTips", {"1"}, ""},
            {"Application.textAreaEnhance", {}, ""},
            {"Application.getfilenameUnix", {}, ""},
            {"Application.getpathUnix", {"x"}, ""},
            {"Application.getfilename", {}, "mods.exe"},
            {"Application.getfilenameUnicode", {}, "mods.exe"},
            {"Application.getpath", {}, exe},
            {"Application.getpathUnicode", {}, exe},
            {"Application.getCMDParams", {"1"}, "\"a b\""},
            {"Application.getCMDParams", {"2"}, "\"second\""},
            {"Application.getCMDParams", {"0"}, "\"\""},
            {"Application.getCMDParams", {"-1"}, "\"\""},
            {"Application.getCMDParams", {"3"}, "\"\""},
            {"Application.getEnvVar", {"LYR_TEST_FOLDER"}, "\"C:\\\\Temp\""},
            {"Application.getEnvVar", {"LYR_NEVER_SET"}, ""},
            {"Application.setEnvVar", {"LYR_SET_HERE", "v=1,2"}, ""},
            {"Application.getEnvVar", {"LYR_SET_HERE"}, "\"v=1,2\""},
            {"Application.getSecureVar", {"pin"}, "\"1234\""},
            {"Application.getSecureVar", {"quoted"}, "\"@q@hi@q@\""},
            {"Application.getSecureVar", {"Pin"}, "\"lyr_notfound\""},
            {"Application.getGlobalVar", {"level"}, "\"7\""},
            {"Application.getGlobalVar", {"empty"}, "\"\""},
            {"Application.getGlobalVar", {"pin"}, "\"lyr_notfound\""},
            {"Application.getFormNames", {}, "[\"main\",\"other\"]"},
            {"Application.getisMinimized", {}, "false"},
            {"Application.createForm",
             {"made", "Tool", utf8(madeMovie), "800", "420", "200", "150"},
             "true"},
            {"Application.createForm",
             {"made", "standard", utf8(madeMovie), "0", "0", "50", "50"},
             "false"},
            {"Application.createForm",
             {"lost", "standard", utf8(dir / L"no.swf"), "0", "0", "9", "9"},
             "false"},
            {"Application.createForm",
             {"q\"n|x", "noborder", utf8(madeMovie), "0", "600", "60", "60"},
             "true"},
            {"Application.getFormNames", {}, "[\"main\",\"other\",\"made\",\"q@q@n\",\"x\"]"},
            {"Application.shake", {"0"}, ""},
            {"Application.delay", {"-5"}, ""},
            // This Wine makes the system voice but cannot speak: the command
            // still answers, and the session goes on.
            {"Application.say", {"Hello from the movie"}, ""},
            {"Application.getisMinimized", {}, "false"},
        },
        [&] {
            // The run-time form is found by the place it was created at; its client area has the
            // requested 200 by 150.
            made = windowAt(processId, 800, 420);
            ASSERT_NE(made, nullptr) << "no run-time form at 800,420";
            RECT client{};
            GetClientRect(made, &client);
            EXPECT_EQ(client.right, 200);
            EXPECT_EQ(client.bottom, 150);
            EXPECT_EQ(GetWindowLongPtrW(made, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0)
                << "Tool in capitals makes a standard form";
            EXPECT_EQ(GetWindow(made, GW_OWNER), main);
            // The noborder form at 0,600 has no caption.
            borderless = windowAt(processId, 0, 600);
            ASSERT_NE(borderless, nullptr);
            EXPECT_EQ(styleOf(borderless) & WS_CAPTION, 0);
            // The main form stays at 40,100 after a shake of 0.
            EXPECT_EQ(rectOf(main).left, 40) << "shake 0 leaves the window in place";
            EXPECT_EQ(rectOf(main).top, 100);
        });
    // deleteForm frees the name at once and the window once the call is done.
    session.phase({{"Application.deleteForm", {"q\"n|x"}, ""},
                   {"Application.getFormNames", {}, "[\"main\",\"other\",\"made\"]"},
                   {"Application.createForm",
                    {"q\"n|x", "noborder", utf8(madeMovie), "0", "600", "60", "60"},
                    "true"}},
                  [&] {
                      // The old window may outlive the call, so up to 10 s are allowed for it to
                      // go. The new form of the same name already stands at 0,600.
                      EXPECT_TRUE(waitFor([&] { return !IsWindow(borderless); }, 10s))
                          << "the deleted form's window stays";
                      EXPECT_NE(windowAt(processId, 0, 600), nullptr) << "its successor";
                  });
    // The check uses enteredTopmostBand rather than the bit alone, because of how this Wine marks
    // an owner that enters the band.
    session.phase({{"Application.bringToFront", {}, ""}},
                  [&] { EXPECT_TRUE(enteredTopmostBand(main)); });
    session.phase({{"Application.sendToBack", {}, ""}}, [&] { EXPECT_FALSE(hasTopmostBit(main)); });
    session.phase({{"Application.settitle", {"New title"}, ""}},
                  [&] { EXPECT_EQ(windowText(main), L"New title"); });
    session.phase({{"Application.maximize", {}, ""}}, [&] {
        // maximize acts on the calling form, which is main here.
        EXPECT_TRUE(IsZoomed(main));
        EXPECT_FALSE(IsZoomed(other)) << "only the calling form";
    });
    session.phase({{"Application.restore", {}, ""}}, [&] {
        EXPECT_FALSE(IsZoomed(main));
        EXPECT_FALSE(IsIconic(main));
        // The restore event reached the main form's player as a variable set, read back from the
        // transcript.
        EXPECT_GE(countContaining(variablesSet(transcript, kMainFormPlayer),
                                  L"AppRestore!}}v{}!Application"),
                  1u);
        // The windowed baseline for the full-screen phases.
        windowedStyle = styleOf(main);
        windowedRect = rectOf(main);
    });
    session.phase({{"Application.minimize", {}, ""}, {"Application.getisMinimized", {}, "true"}},
                  [&] {
                      // minimize iconifies the main form alone.
                      EXPECT_TRUE(IsIconic(main));
                      EXPECT_FALSE(IsIconic(other));
                  });
    session.phase({{"Application.restore", {}, ""},
                   {"Application.switchFullScreen", {"TRUE"}, ""},
                   {"Application.switchFullScreen", {"false"}, ""}},
                  [&] {
                      EXPECT_FALSE(IsIconic(main));
                      // After the restore, "TRUE" and a "false" outside full screen leave the
                      // baseline style untouched.
                      EXPECT_EQ(styleOf(main), windowedStyle)
                          << "TRUE and an early false do nothing";
                  });
    session.phase({{"Application.switchFullScreen", {"true"}, ""},
                   {"Application.switchFullScreen", {"true"}, ""}},
                  [&] {
                      // Full screen means a popup without caption or sizing frame, zoomed, in the
                      // topmost band and covering the whole screen from 0,0.
                      EXPECT_EQ(styleOf(main) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME), WS_POPUP);
                      EXPECT_TRUE(IsZoomed(main));
                      EXPECT_TRUE(enteredTopmostBand(main));
                      const RECT r = rectOf(main);
                      EXPECT_EQ(r.left, 0);
                      EXPECT_EQ(r.top, 0);
                      EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
                      EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
                  });
    session.phase({{"Application.switchFullScreen", {"false"}, ""}}, [&] {
        // Leaving full screen brings back the style, the normal band and the horizontal extent.
        EXPECT_EQ(styleOf(main), windowedStyle) << "the style before full screen is back";
        EXPECT_FALSE(hasTopmostBit(main));
        EXPECT_FALSE(IsZoomed(main));
        EXPECT_EQ(rectOf(main).left, windowedRect.left);
        EXPECT_EQ(rectOf(main).right, windowedRect.right);
    });
    // Minimised into the notification area, then back by a double click on the icon.
    session.phase({{"Application.minimizeToTray", {"true"}, ""},
                   {"Application.minimize", {}, ""},
                   {"Application.getisMinimized", {}, "true"}},
                  [&] {
                      // Minimised to the tray, the window is both iconic and hidden.
                      EXPECT_FALSE(IsWindowVisible(main));
                      EXPECT_TRUE(IsIconic(main));
                      // Imitates the icon's callback: the message WM_USER + 1 with id 1 in wParam
                      // and the mouse message in lParam. The window must then come back visible
                      // and not iconic within 10 s.
                      SendMessageTimeoutW(main, WM_USER + 1, 1, WM_LBUTTONDBLCLK, SMTO_ABORTIFHUNG,
                                          5000, nullptr);
                      EXPECT_TRUE(
                          waitFor([&] { return IsWindowVisible(main) && !IsIconic(main); }, 10s));
                  });
    session.phase({{"Application.minimizeToTray", {"yes"}, ""}, {"Application.minimize", {}, ""}},
                  [&] {
                      // After "yes", minimize only iconifies and the window stays visible.
                      EXPECT_TRUE(IsWindowVisible(main)) << "the flag is cleared by any other text";
                      EXPECT_TRUE(IsIconic(main));
                  });
    // The minimise buttons: a second form goes alone; the events reach the main form.
    session.phase({{"Application.restore", {}, ""}}, [&] {
        // Earlier phases may already have set AppMinimize, so the count is taken before the click
        // and must rise by exactly one.
        const auto before = countContaining(variablesSet(transcript, kMainFormPlayer),
                                            L"!}}v{}!AppMinimize!}}v{}!");
        clickMinimizeButton(other);
        EXPECT_TRUE(waitFor([&] { return IsIconic(other) != FALSE; }, 10s));
        EXPECT_FALSE(IsIconic(main));
        EXPECT_TRUE(IsWindowVisible(main)) << "the main form stays where it was";
        EXPECT_TRUE(waitFor(
            [&] {
                return countContaining(variablesSet(transcript, kMainFormPlayer),
                                       L"!}}v{}!AppMinimize!}}v{}!") == before + 1;
            },
            10s));
        // The second form hears its own FormMinimize, once.
        EXPECT_EQ(countContaining(variablesSet(transcript, kSecondFormPlayer),
                                  L"!}}v{}!FormMinimize!}}v{}!"),
                  1u);
        // The same counting is used for the main form's own minimise button.
        const auto mainBefore = countContaining(variablesSet(transcript, kMainFormPlayer),
                                                L"!}}v{}!FormMinimize!}}v{}!");
        clickMinimizeButton(main);
        EXPECT_TRUE(waitFor([&] { return IsIconic(main) != FALSE; }, 10s));
        EXPECT_TRUE(waitFor(
            [&] {
                return countContaining(variablesSet(transcript, kMainFormPlayer),
                                       L"!}}v{}!FormMinimize!}}v{}!") == mainBefore + 1;
            },
            10s));
    });
    // With the exit handler the close is handed to the movie; the code stays.
    session.phase({{"Application.restore", {}, ""},
                   {"Application.enableExitHandler", {}, ""},
                   {"Application.exitWithCode", {"7"}, ""}},
                  [&] {
                      // With the handler on, exitWithCode does not close anything: the window
                      // stays, and the movie gets one AppExit and one FormClose.
                      EXPECT_TRUE(IsWindowVisible(main));
                      const auto set = variablesSet(transcript, kMainFormPlayer);
                      EXPECT_EQ(countContaining(set, L"AppExit!}}v{}!Application"), 1u);
                      EXPECT_EQ(countContaining(set, L"FormClose!}}v{}!Application"), 1u);
                      // The run-time form ends its modal part: it hides itself.
                      std::ofstream(dir / L"made-gate").put('\n');
                  });
    session.phase({{"Application.exit", {"ask", "Really leave?"}, ""}}, [&] {
        // The answerer pressed Cancel on this first box.
        EXPECT_TRUE(IsWindowVisible(main)) << "Cancel keeps the application";
        // Meanwhile the gate file has let the run-time form go on, and its exitWithModalResult
        // hides it.
        EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(made); }, 10s))
            << "exitWithModalResult hides the calling form";
    });
    // The second box gets OK, and the process ends.
    session.phase({{"Application.exit", {"ask", "Now?"}, ""}});

    // The project's values that the phases read: two protected secure values and two global
    // variables, one of them empty.
    payload::ProjectSettings settings;
    settings.title = L"Modules";
    settings.showInTaskbar = true;
    settings.secureValues.emplace(L"pin", protectedValue(L"1234"));
    settings.secureValues.emplace(L"quoted", protectedValue(L"\"hi\""));
    settings.globalVariables.emplace(L"level", protectedValue(L"7"));
    settings.globalVariables.emplace(L"empty", protectedValue(L""));
    // The main form's movie carries the whole session script; the other form's movie has none.
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, session.script()), 40));
    settings.forms.push_back(scriptedForm(L"other", scriptedMovie(10, {}, "000001"), 420));
    writeProjector(dir / L"mods.exe", settings);

    // The environment names the transcript file and sets LYR_TEST_FOLDER. The command line
    // supplies parameters 1 and 2.
    ChildProcess child(
        dir / L"mods.exe", dir.path(), temp.path(),
        {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}, {L"LYR_TEST_FOLDER", L"C:\\Temp"}},
        L"\"a b\" second");
    ASSERT_TRUE(child.started());
    processId = child.id();
    // Both handles are set before session.run starts the phases that use them.
    main = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"main window", 30s);
    other = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"other window", 30s);
    ASSERT_TRUE(main && other);

    // Each exit box blocks its call until answered, so the boxes are pressed from another thread.
    std::thread answerer([&] {
        // The two questions of exit: Cancel keeps the application, OK ends it.
        for (int answer : {IDCANCEL, IDOK}) {
            // Waits for a dialog titled Information. The thread gives up if none appears, so the
            // join cannot wait forever.
            HWND box = waitForWindow(child.id(), L"#32770", L"Information", 120s);
            if (!box)
                return;
            pressButton(box, answer);
            // Waits for the box to go before looking for the next one, so the same box is not
            // pressed twice.
            waitFor([&] { return !IsWindow(box); }, 10s);
        }
    });
    // Runs the phases in order, following the main form's player in the transcript.
    session.run(transcript, kMainFormPlayer);
    // The process ends with the code from exitWithCode, which the exit handler kept from closing
    // at the time.
    EXPECT_EQ(child.waitForExit(60s), 7u) << "the code recorded by exitWithCode";
    // Joined last: by now both boxes have been answered, or the thread has given up.
    answerer.join();
}

} // namespace
} // namespace lyr::test
