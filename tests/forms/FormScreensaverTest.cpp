// A form in screensaver mode: the input that ends the screensaver, and the
// main form living in the screensaver's window, playing the preview movie.
#include "FormsTestSupport.h"

namespace lyr::forms::test {
namespace {

using FormScreensaverTest = FormsTest;

// A window that counts the mouse moves it is sent: the screensaver's window.
class ScreensaverWindow {
  public:
    // Registers the class and creates a 10 by 10 popup whose procedure counts mouse moves. A
    // second instance in the same process registers the same class name again, and creation then
    // uses the class already registered.
    ScreensaverWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LyrTestScreensaverWindow";
        RegisterClassW(&wc);
        window_.reset(CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, wc.hInstance, nullptr));
        // The counter is static and shared by every instance, so each new window starts the count
        // again from zero.
        moves = 0;
    }
    HWND get() const { return window_.get(); }
    // Static because the window procedure is a static function with no object to reach; tests read
    // it as ScreensaverWindow::moves.
    static inline int moves = 0;

  private:
    // Counts WM_MOUSEMOVE and passes every message on to default handling, so the window otherwise
    // behaves as a plain popup.
    static LRESULT CALLBACK procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_MOUSEMOVE)
            ++moves;
        return DefWindowProcW(w, m, wp, lp);
    }

    win::UniqueHwnd window_;
};

// Each input that ends the screensaver shows up as one more WM_MOUSEMOVE reaching the screensaver
// window, so the count after each step tells whether that input ended it.
TEST_F(FormScreensaverTest, ScreensaverEndsOnTheChosenInput) {
    ScreensaverWindow saverWindow;
    app.startMode_ = kStartModeScreensaver;
    auto definition = formDefinition(scriptedMovie(10, {}));
    // With the left button in this mode, the click further down counts as an ending input.
    definition.leftMouseButton = ButtonNormal;
    Form& form = makeForm(1, definition, saverWindow.get());
    HWND player = form.playerWindow();

    // Key presses end it only once setKeyPressExits(true) has been called; before that, the same
    // WM_KEYDOWN leaves the count at 0.
    SendMessageW(player, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(ScreensaverWindow::moves, 0) << "key presses do not end it at first";
    form.setKeyPressExits(true);
    SendMessageW(player, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(ScreensaverWindow::moves, 1);

    // The message's own coordinates stay at (1, 1) every time, so the outcome follows the cursor
    // set through SetCursorPos. A move from (300, 300) to (360, 300) changes x only and leaves it
    // running, while the next one to (360, 340) also changes y and ends it.
    SetCursorPos(300, 300);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(1, 1)); // records the first position
    EXPECT_EQ(ScreensaverWindow::moves, 1);
    SetCursorPos(360, 300);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(1, 1));
    EXPECT_EQ(ScreensaverWindow::moves, 1) << "one axis only";
    SetCursorPos(360, 340);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(1, 1));
    EXPECT_EQ(ScreensaverWindow::moves, 2);

    // A left button press ends it too; the press is paired with its release.
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));
    EXPECT_EQ(ScreensaverWindow::moves, 3);
    SendMessageW(player, WM_LBUTTONUP, 0, at(1, 1));

    // Turning mouse-move exits off also stops the left click from ending it: neither the move to
    // (100, 100) nor the click raises the count past 3.
    form.setMouseMoveExits(false);
    SetCursorPos(100, 100);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(1, 1));
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));
    SendMessageW(player, WM_LBUTTONUP, 0, at(1, 1));
    EXPECT_EQ(ScreensaverWindow::moves, 3);

    app.startMode_ = 0; // outside screensaver mode nothing is checked
    form.setKeyPressExits(true);
    SendMessageW(player, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(ScreensaverWindow::moves, 3);
}

// In screensaver mode the main form given a screensaver window lives inside it,
// and plays the preview movie when that window is smaller than the screen.
TEST_F(FormScreensaverTest, ScreensaverPreviewLivesInItsWindowAndPlaysThePreviewMovie) {
    // One screensaver window serves every case and is resized per case, to either 160 by 120 or
    // the full screen size.
    ScreensaverWindow saverWindow;
    struct Case {
        const char* what;
        int id;
        int startMode;
        bool fullScreenWindow;
        std::uint8_t movieVersion;
        bool child;
        const wchar_t* movie; // the start of the player's movie line
    } cases[] = {
        {"preview of a new movie", 0, kStartModeScreensaver, false, 10, true,
         L"memory | FWS | 9 |"},
        {"preview of an old movie, without bridge files", 0, kStartModeScreensaver, false, 7, true,
         L"memory | FWS | 9 |"},
        {"a full-screen screensaver window plays the movie itself", 0, kStartModeScreensaver, true,
         10, true, L"memory | FWS | 10 |"},
        {"another form ignores the screensaver window", 1, kStartModeScreensaver, false, 10, false,
         L"memory | FWS | 10 |"},
        {"outside screensaver mode the screensaver window is ignored", 0, 0, false, 10, false,
         L"memory | FWS | 10 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.startMode_ = c.startMode;
        const int width = c.fullScreenWindow ? GetSystemMetrics(SM_CXSCREEN) : 160;
        const int height = c.fullScreenWindow ? GetSystemMetrics(SM_CYSCREEN) : 120;
        SetWindowPos(saverWindow.get(), nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        auto definition = formDefinition(scriptedMovie(c.movieVersion, {}));
        // The form's own movie has the case's version and the preview movie has version 9, so the
        // version in the movie line tells which one played: 9 for the preview, 10 for the form's
        // own.
        definition.previewMovie.setContent(scriptedMovie(9, {}), payload::ScrambleVariant::Movie);
        transcript.clear();
        // Cleared so that no form from an earlier case is still recorded as main when this case's
        // form is made.
        app.main_ = nullptr;
        Form& form = makeForm(c.id, definition, saverWindow.get());
        ASSERT_TRUE(created);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.window(), GWL_STYLE));
        // Cases that expect a child check that the form is a WS_CHILD whose parent is the
        // screensaver window; the others check that it is neither.
        EXPECT_EQ((style & WS_CHILD) != 0, c.child);
        EXPECT_EQ(GetParent(form.window()) == saverWindow.get(), c.child);
        if (c.child) {
            // For a child, the client area equals the screensaver window's size, 160 by 120 or the
            // screen size, and the window has no caption or sizing frame.
            RECT client{};
            GetClientRect(form.window(), &client);
            EXPECT_EQ(client.right, width) << "the screensaver window's client size, not adjusted";
            EXPECT_EQ(client.bottom, height);
            EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
        }
        const auto movies = transcript.movies();
        // Exactly one movie must be loaded in every case; rfind at position 0 tests that its line
        // starts with the case's prefix.
        ASSERT_EQ(movies.size(), 1u);
        EXPECT_EQ(movies[0].rfind(c.movie, 0), 0u) << text::wideToUtf8(movies[0]);
        WIN32_FIND_DATAW data;
        // No file matching ~swd* may appear in the workspace, even when the form's own movie has
        // the older version 7.
        HANDLE found = FindFirstFileW((app.workspace_ + L"\\~swd*").c_str(), &data);
        EXPECT_EQ(found, INVALID_HANDLE_VALUE) << "no bridge files";
        if (found != INVALID_HANDLE_VALUE)
            FindClose(found);
        // Destroyed so the next case starts without this case's windows; app.main_ is cleared
        // again after the loop so the fixture does not keep whatever form the last case recorded.
        form.destroyWindows();
    }
    app.main_ = nullptr;
}

} // namespace
} // namespace lyr::forms::test
