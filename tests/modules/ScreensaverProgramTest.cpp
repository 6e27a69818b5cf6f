// A screensaver project packed as a .scr program under Wine: the switches
// /s, /p <window> and /c, and the Screensaver module's choice of what input
// ends it.
#include "tests/support/CommandSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

using swf::ScriptAction;

// Absolute mouse coordinates run from 0 to 65535 across the screen, so pixel x maps to
// x*65535/(width-1); on a screen 1024 wide, x=300 gives 19660500/1023 = 19218.
void moveMouseTo(int x, int y) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof move);
}

// Sends the key's press and its release in one SendInput call.
void pressKey(WORD key) {
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = key;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// The screensaver's first form, with what its movie does first.
fs::path writeScreensaver(const TempDir& dir, std::vector<ScriptAction> actions) {
    payload::ProjectSettings settings;
    settings.title = L"Saver";
    settings.startMode = payload::kStartScreensaver;
    auto form = scriptedForm(L"main", scriptedMovie(10, std::move(actions)), 40);
    form.leftMouseButton = 0;
    settings.forms.push_back(std::move(form));
    const fs::path program = dir / L"saver.scr";
    writeProjector(program, settings);
    return program;
}

// The form's first child window is taken as its player; the second test posts its key press there.
HWND playerOf(HWND form) {
    return GetWindow(form, GW_CHILD);
}

// /s: the form fills the screen inside the saver; a key press and a
// movement along one axis do not end it, a diagonal movement does.
TEST(ScreensaverProgram, RunsFullScreenUntilTheMouseMoves) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    const fs::path program =
        writeScreensaver(dir, {ScriptAction::call(1, "lyr.Application.Screensaver.mouseMoveExits",
                                                  {"{formid}", argumentsText({})})});
    // The cursor is parked at a known point before the saver starts, so the later moves begin from
    // a fixed place.
    moveMouseTo(5, 5);
    ChildProcess child(program, dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}}, L"/S");
    ASSERT_TRUE(child.started());
    // Waits for a window of the child process with the saver's class and the project title.
    HWND saver = waitForWindow(child.id(), L"LYRSCREENSAVERWINDOW", L"Saver", 30s);
    ASSERT_NE(saver, nullptr);
    HWND form = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            return (form = FindWindowExW(saver, nullptr, L"LYRPELL3WINDOW", nullptr)) != nullptr;
        },
        30s));
    // In /s mode the form must cover the whole screen from (0,0) and the saver window must be
    // topmost.
    RECT r{};
    GetWindowRect(form, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(GetWindowLongPtrW(saver, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // Waits until the transcript holds the main form's answer to the mouseMoveExits call, so the
    // setting is in place before any input is sent.
    ASSERT_TRUE(waitFor([&] { return !answersOf(transcript, kMainFormPlayer).empty(); }, 30s));
    // The system reports the cursor of the input that has the foreground:
    // the screensaver's, once its window is in front.
    DWORD foregroundProcess = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &foregroundProcess);
    ASSERT_EQ(foregroundProcess, child.id()) << "the screensaver is not in front";
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    ASSERT_TRUE(GetCursorInfo(&cursor));
    EXPECT_EQ(cursor.flags & CURSOR_SHOWING, 0u) << "the cursor shows over the screensaver";
    std::this_thread::sleep_for(700ms); // the saver takes ending messages from now on

    moveMouseTo(300, 300); // the first position
    std::this_thread::sleep_for(300ms);
    pressKey('A');
    moveMouseTo(600, 300); // one axis only
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(IsWindow(saver)) << "a key press or a horizontal movement ended it";
    // From (600,300) to (700,500) both axes change, which must end the saver with exit code 0.
    moveMouseTo(700, 500);
    EXPECT_EQ(child.waitForExit(20s), 0u);
}

// keyPressExits "true": a key ends it; mouseMoveExits "false": the mouse does not.
TEST(ScreensaverProgram, KeyPressEndsItWhenTheMovieSaysSo) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    const fs::path program =
        writeScreensaver(dir, {ScriptAction::call(1, "lyr.Application.Screensaver.keyPressExits",
                                                  {"{formid}", argumentsText({"true"})}),
                               ScriptAction::call(1, "lyr.Application.Screensaver.mouseMoveExits",
                                                  {"{formid}", argumentsText({"false"})})});
    // No switch is given on the command line; the check below expects it to run as with /s.
    ChildProcess child(program, dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    HWND saver = waitForWindow(child.id(), L"LYRSCREENSAVERWINDOW", L"Saver", 30s);
    ASSERT_NE(saver, nullptr) << "no switch runs it like /s";
    // Waits for both answers, so both settings are made before the mouse moves.
    ASSERT_TRUE(waitFor([&] { return answersOf(transcript, kMainFormPlayer).size() >= 2; }, 30s));
    std::this_thread::sleep_for(700ms);
    moveMouseTo(100, 100);
    std::this_thread::sleep_for(200ms);
    moveMouseTo(400, 400);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(IsWindow(saver)) << "the mouse no longer ends it";
    HWND form = FindWindowExW(saver, nullptr, L"LYRPELL3WINDOW", nullptr);
    ASSERT_NE(form, nullptr);
    // The key is posted straight to the player window rather than sent with SendInput, so it
    // reaches the form whichever window has the foreground.
    PostMessageW(playerOf(form), WM_KEYDOWN, 'Q', 0);
    EXPECT_EQ(child.waitForExit(20s), 0u);
}

// A window of this process that a preview plays in, with its own thread.
class PreviewWindow {
  public:
    // The window is created on its own thread, which then pumps its messages because a window's
    // messages go to the thread that created it; the constructor waits up to 10 seconds for
    // ready_.
    PreviewWindow() {
        thread_ = std::thread([this] {
            threadId_ = GetCurrentThreadId();
            window_ = CreateWindowExW(0, L"STATIC", L"preview", WS_POPUP | WS_VISIBLE, 50, 50, 152,
                                      112, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            ready_ = true;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                // WM_APP is posted to the thread, not to a window, so the loop itself destroys the
                // preview window when it arrives.
                if (message.message == WM_APP)
                    DestroyWindow(window_);
                DispatchMessageW(&message);
            }
        });
        waitFor([this] { return ready_.load(); }, 10s);
    }
    // The window is destroyed before WM_QUIT ends the loop, and the thread is joined last.
    ~PreviewWindow() {
        close();
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND window() const { return window_; }
    void close() { PostThreadMessageW(threadId_, WM_APP, 0, 0); }

  private:
    std::thread thread_;
    // Atomic because the window thread sets it while waitFor reads it on the test thread.
    std::atomic<bool> ready_{false};
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

TEST(ScreensaverProgram, PreviewPlaysInsideTheGivenWindowUntilItGoes) {
    TempDir dir, temp;
    const fs::path program = writeScreensaver(dir, {});
    // Both spellings are tried: "/p" and the number as two arguments, and "/P:" joined to the
    // number as one; the handle goes out as a decimal number.
    for (const wchar_t* spelling : {L"/p ", L"/P:"}) {
        PreviewWindow preview;
        ASSERT_NE(preview.window(), nullptr);
        const std::wstring number = std::to_wstring(reinterpret_cast<UINT_PTR>(preview.window()));
        ChildProcess child(program, dir.path(), temp.path(), {}, spelling + number);
        ASSERT_TRUE(child.started());
        HWND form = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                return (form = FindWindowExW(preview.window(), nullptr, L"LYRPELL3WINDOW",
                                             nullptr)) != nullptr;
            },
            30s))
            << "no form inside the preview window";
        // The form's client area must match the 152 by 112 size of the preview window.
        RECT r{};
        GetClientRect(form, &r);
        EXPECT_EQ(r.right, 152);
        EXPECT_EQ(r.bottom, 112);
        // Closing the preview window must make the child exit with code 0.
        preview.close();
        EXPECT_EQ(child.waitForExit(20s), 0u) << "the preview ended with its window";
    }
}

TEST(ScreensaverProgram, SettingsSwitchSaysThereAreNone) {
    TempDir dir, temp;
    const fs::path program = writeScreensaver(dir, {});
    ChildProcess child(program, dir.path(), temp.path(), {}, L"/c");
    ASSERT_TRUE(child.started());
    // "#32770" is the standard dialog class that a message box uses.
    HWND box = waitForWindow(child.id(), L"#32770", L"Saver", 30s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxText(box), L"This screensaver has no settings.");
    // No form window exists anywhere on the desktop while the box is shown.
    EXPECT_EQ(FindWindowW(L"LYRPELL3WINDOW", nullptr), nullptr) << "nothing plays";
    pressButton(box, IDOK);
    EXPECT_EQ(child.waitForExit(20s), 0u);
}

} // namespace
} // namespace lyr::test
