// The form's own operations and lifetime: the binary slot order, the simple
// operations, mouse modes and dragging, the screensaver checks, painting,
// modal forms, the fade thread, shapes, transparent forms, percent sizes,
// run-time creation and the main form's end.
#include "FormsTestSupport.h"

#include "forms/FormShape.h"
#include "forms/Placement.h"
#include "payload/WholeFile.h"
#include "tests/support/SlotCall.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/PngBytes.h"

#include <commctrl.h>

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace lyr::forms::test {
namespace {

using swf::ScriptAction;

class FormOpsTest : public FormsTest {
  protected:
    Form& makePlainForm(int id, const wchar_t* name = L"panel") {
        Form& form = makeForm(id, formDefinition(scriptedMovie(10, {}), name));
        EXPECT_TRUE(created);
        transcript.clear();
        return form;
    }
};

// --- the binary interface --------------------------------------------------

using lyr::test::callSlot;

TEST_F(FormOpsTest, ExtensionsReachEveryOperationByItsSlot) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"slots");
    definition.topmost = true;
    Form& form = makeForm(7, definition);
    ASSERT_TRUE(created);
    FormInterface* f = &form;
    transcript.clear();

    EXPECT_EQ((callSlot<int>(f, 1)), 7);
    EXPECT_EQ((callSlot<void*>(f, 2)), form.window());
    EXPECT_EQ((callSlot<void*>(f, 3)), app.moduleInstance());
    EXPECT_EQ((callSlot<void*>(f, 4)), form.playerWindow());
    EXPECT_TRUE((callSlot<bool>(f, 5)));
    EXPECT_STREQ((callSlot<const wchar_t*>(f, 6)), L"test form");

    callSlot<void, const wchar_t*>(f, 39, L"by slot 39");
    wchar_t title[64] = {};
    GetWindowTextW(form.window(), title, 64);
    EXPECT_STREQ(title, L"by slot 39");

    const std::wstring x = L"321";
    callSlot<void, const std::wstring*>(f, 47, &x); // a reference is passed as a pointer
    EXPECT_EQ((callSlot<int>(f, 46)), 321);
    pump();
    transcript.clear();
    RECT r{};
    GetWindowRect(form.window(), &r);
    EXPECT_EQ((callSlot<int>(f, 43)), r.right - r.left);
    EXPECT_EQ((callSlot<int>(f, 35)), r.bottom - r.top);
    EXPECT_EQ((callSlot<int>(f, 48)), r.top);
    EXPECT_TRUE((callSlot<bool>(f, 41)));

    EXPECT_EQ((callSlot<int, const wchar_t*>(f, 58, L"drag")), 0);
    EXPECT_NE((callSlot<int, const wchar_t*>(f, 58, L"Drag")), 0);
    EXPECT_FALSE((callSlot<bool>(f, 37)));

    EXPECT_TRUE((callSlot<bool, int>(f, 60, 2)));
    EXPECT_TRUE((callSlot<bool, const wchar_t*, const wchar_t*, const wchar_t*>(f, 9, L"onTagged",
                                                                                L"a;b", L";")));
    const std::wstring function = L"direct", joined = L"x!}}v{}!y";
    EXPECT_TRUE(
        (callSlot<bool, const std::wstring*, const std::wstring*>(f, 104, &function, &joined)));
    const std::wstring request = L"<invoke name=\"f\"><arguments></arguments></invoke>";
    EXPECT_TRUE((callSlot<bool, const std::wstring*>(f, 103, &request)));
    EXPECT_EQ(transcript.events(L"scalemode"), std::vector<std::wstring>{L"2"});
    EXPECT_EQ(transcript.deliveries(),
              (std::vector<std::wstring>{var({L"onTagged", L"a", L"b"}),
                                         L"var direct!}}v{}!x!}}v{}!y", L"xml " + request}));

    callSlot<void>(f, 66); // enableExitHandler
    transcript.clear();
    SendMessageW(form.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(transcript.deliveries().size(), 2u) << "FormClose after slot 66";

    // The data members follow the table pointer in their order.
    form.callbackMode = true;
    form.name = L"renamed";
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    EXPECT_EQ(bytes[sizeof(void*)], 1) << "callback mode";
    EXPECT_EQ(bytes[sizeof(void*) + 1], 0) << "transparent";
    const size_t nameOffset = (sizeof(void*) + 2 + alignof(std::wstring) - 1) /
                              alignof(std::wstring) * alignof(std::wstring);
    EXPECT_EQ(*reinterpret_cast<const std::wstring*>(bytes + nameOffset), L"renamed");
    EXPECT_EQ(*reinterpret_cast<const std::wstring*>(bytes + nameOffset + sizeof(std::wstring)),
              L"normal")
        << "main-menu mode";
}

// --- simple operations -------------------------------------------------------

TEST_F(FormOpsTest, VisibilityTextOnlyHidesForExactlyFalse) {
    Form& form = makePlainForm(1);
    for (const wchar_t* text : {L"False", L"0", L"", L"true", L"no"}) {
        form.hide();
        form.setVisible(text);
        EXPECT_TRUE(form.isVisible()) << text::wideToUtf8(text);
        EXPECT_TRUE(IsWindowVisible(form.playerWindow()));
    }
    form.setVisible(L"false");
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(IsWindowVisible(form.playerWindow()));
}

TEST_F(FormOpsTest, CaptionIsAddedOnlyForExactlyFalse) {
    Form& form = makePlainForm(1);
    const auto hasCaption = [&] {
        return (GetWindowLongPtrW(form.window(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    };
    ASSERT_TRUE(hasCaption());
    const RECT before = [&] {
        RECT r{};
        GetWindowRect(form.window(), &r);
        return r;
    }();
    for (const wchar_t* text : {L"true", L"", L"FALSE"}) {
        form.setCaptionHidden(L"false");
        ASSERT_TRUE(hasCaption());
        form.setCaptionHidden(text);
        EXPECT_FALSE(hasCaption()) << text::wideToUtf8(text);
        EXPECT_EQ(GetWindowLongPtrW(form.window(), GWL_STYLE) & WS_CAPTION, 0);
    }
    form.setCaptionHidden(L"false");
    EXPECT_TRUE(hasCaption());
    RECT after{};
    GetWindowRect(form.window(), &after);
    EXPECT_EQ(after.left, before.left) << "the redraw move ends where it started";
    EXPECT_EQ(after.top, before.top);
}

TEST_F(FormOpsTest, StateTextSizesAndPositions) {
    Form& form = makePlainForm(1);
    EXPECT_EQ(form.getState(), L"nor");
    form.setX(L"123");
    form.setY(L"  45px");
    form.setWidth(L"333");
    EXPECT_EQ(form.getX(), 123);
    EXPECT_EQ(form.getY(), 45);
    EXPECT_EQ(form.getWidth(), 333);
    form.setHeight(L"222");
    EXPECT_EQ(form.getHeight(), 222);

    // The movie hears every move: two pixels down-right, two up-left, per
    // repetition, then back home.
    const auto at = [](int x, int y) {
        return var({L"onFormReposition", L"panel", std::to_wstring(x), std::to_wstring(y)});
    };
    const std::vector<std::wstring> home{at(123, 45)};
    const std::vector<std::wstring> twice{at(125, 47), at(121, 43), at(125, 47), at(121, 43),
                                          at(123, 45)};
    struct Shake {
        const wchar_t* count;
        const std::vector<std::wstring>& moves;
    } shakes[] = {{L"0", home}, {L"-3", home}, {L"abc", home}, {L"2", twice}};
    for (const Shake& c : shakes) {
        transcript.clear();
        form.shake(c.count);
        pump();
        EXPECT_EQ(form.getX(), 123) << text::wideToUtf8(c.count);
        EXPECT_EQ(form.getY(), 45);
        EXPECT_EQ(form.getWidth(), 333);
        std::vector<std::wstring> moves;
        for (const auto& line : transcript.deliveries())
            if (line.rfind(L"var onFormReposition!", 0) == 0)
                moves.push_back(line);
        if (c.moves.size() > 1) {
            EXPECT_EQ(moves, c.moves) << text::wideToUtf8(c.count);
        } else {
            // Moving to where the window already is may or may not be reported.
            EXPECT_LE(moves.size(), 1u) << text::wideToUtf8(c.count);
        }
    }

    form.setTitle(std::wstring(3000, L'a'));
    EXPECT_EQ(form.getTitle().size(), 2047u) << "at most the buffer, less its terminator";
}

TEST_F(FormOpsTest, StyleWordsChangeTheFrameAndAlwaysDropTopmost) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.topmost = true;
    Form& form = makeForm(1, definition);
    const auto style = [&] { return GetWindowLongPtrW(form.window(), GWL_STYLE); };
    const auto exStyle = [&] { return GetWindowLongPtrW(form.window(), GWL_EXSTYLE); };
    ASSERT_TRUE(exStyle() & WS_EX_TOPMOST);

    const LONG_PTR styleBefore = style();
    const LONG_PTR exBefore = exStyle() & ~static_cast<LONG_PTR>(WS_EX_TOPMOST);
    form.setStyle(L"Tool"); // unknown: only the topmost setting goes
    EXPECT_FALSE(exStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(style(), styleBefore);
    EXPECT_EQ(exStyle() & ~static_cast<LONG_PTR>(WS_EX_TOPMOST), exBefore);

    struct Case {
        const wchar_t* word;
        bool tool, thick, border;
    } cases[] = {
        {L"tool", true, false, true},      {L"sizeabletool", true, true, true},
        {L"standard", false, false, true}, {L"sizeablestandard", false, true, true},
        {L"dialog", false, false, true},   {L"noborder", false, false, false},
    };
    for (const Case& c : cases) {
        form.setStyle(c.word);
        EXPECT_EQ((exStyle() & WS_EX_TOOLWINDOW) != 0, c.tool) << text::wideToUtf8(c.word);
        EXPECT_EQ((style() & WS_THICKFRAME) != 0, c.thick) << text::wideToUtf8(c.word);
        EXPECT_EQ((style() & WS_BORDER) != 0, c.border) << text::wideToUtf8(c.word);
    }
    form.setStyle(L"dialog");
    EXPECT_TRUE(style() & WS_DLGFRAME);

    form.setMaximizeBox(false);
    EXPECT_FALSE(style() & WS_MAXIMIZEBOX);
    form.setMaximizeBox(true);
    EXPECT_TRUE(style() & WS_MAXIMIZEBOX);
    form.setSystemMenu(false);
    EXPECT_FALSE(style() & WS_SYSMENU);
}

TEST_F(FormOpsTest, DropModesAndTheirCheck) {
    Form& form = makePlainForm(1);
    for (const wchar_t* mode : {L"send", L"drag", L"ignore"}) {
        EXPECT_EQ(form.checkDropMode(std::wstring(mode)), 0);
        EXPECT_EQ(form.checkDropMode(mode), 0);
    }
    for (const wchar_t* mode : {L"Send", L"", L"drop"})
        EXPECT_NE(form.checkDropMode(std::wstring(mode)), 0) << text::wideToUtf8(mode);
    EXPECT_NE(form.checkDropMode(static_cast<const wchar_t*>(nullptr)), 0);

    EXPECT_FALSE(GetWindowLongPtrW(form.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    form.enableFileDrop();
    EXPECT_TRUE(GetWindowLongPtrW(form.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    form.disableFileDrop();
    EXPECT_FALSE(GetWindowLongPtrW(form.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(FormOpsTest, StatusBarIsMadeOnceAndTakesText) {
    Form& form = makePlainForm(1);
    form.setStatusText(L"before"); // nothing to show it yet
    form.showStatusBar();
    form.showStatusBar();
    int bars = 0;
    HWND bar = nullptr;
    for (HWND child = GetWindow(form.window(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 64);
        if (lstrcmpiW(cls, STATUSCLASSNAMEW) == 0) {
            ++bars;
            bar = child;
        }
    }
    ASSERT_EQ(bars, 1);
    EXPECT_TRUE(IsWindowVisible(bar));
    wchar_t text[64] = {};
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"");
    form.setStatusText(L"Loading level 2");
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Loading level 2");
}

TEST_F(FormOpsTest, PlayerOperationsReachThePlayer) {
    Form& form = makePlainForm(1);
    form.gotoFrame(L"3");
    form.gotoLabel(L"intro");
    form.setVariable(L"score", L"12");
    EXPECT_EQ(form.getVariable(L"score"), L"12");
    EXPECT_EQ(form.getVariable(L"never set"), L"");
    EXPECT_TRUE(form.setVariableChecked(L"level", L"2"));
    EXPECT_TRUE(form.setAlignMode(5));
    EXPECT_TRUE(form.setBaseChecked(L"C:\\movies"));
    form.setBackgroundText(L"#102030");
    form.setFlashVars(L"a=1&b=2");
    EXPECT_EQ(transcript.events(L"gotoframe"), std::vector<std::wstring>{L"3"});
    EXPECT_EQ(transcript.events(L"gotolabel"), std::vector<std::wstring>{L"/ | intro"});
    EXPECT_EQ(transcript.events(L"align"), std::vector<std::wstring>{L"5"});
    EXPECT_EQ(transcript.events(L"base"), std::vector<std::wstring>{L"C:\\movies"});
    EXPECT_EQ(transcript.events(L"bgcolor"), std::vector<std::wstring>{L"#102030"});
    EXPECT_EQ(transcript.events(L"flashvars"), std::vector<std::wstring>{L"a=1&b=2"});

    // Without a player every operation fails quietly.
    form.destroyWindows();
    EXPECT_EQ(form.getPlayerWindow(), nullptr);
    EXPECT_FALSE(form.setVariableChecked(L"x", L"y"));
    EXPECT_FALSE(form.setScaleMode(1));
    EXPECT_FALSE(form.loadMovieLayer(1, L"x.swf"));
    EXPECT_EQ(form.getVariable(L"score"), L"");
    EXPECT_TRUE(form.sendXmlToMovie(L"<invoke/>"));
}

// --- mouse -------------------------------------------------------------------

LPARAM at(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

TEST_F(FormOpsTest, DragModeMovesTheFormWhileTheButtonIsHeld) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.leftMouseButton = ButtonDrag;
    Form& form = makeForm(1, definition);
    HWND player = form.playerWindow();
    const int x0 = form.getX(), y0 = form.getY();

    EXPECT_EQ(SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10)), 0);
    EXPECT_NE(GetCapture(), player) << "drag mode does not capture";
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(30, 25));
    EXPECT_EQ(form.getX(), x0 + 20);
    EXPECT_EQ(form.getY(), y0 + 15);
    EXPECT_EQ(SendMessageW(player, WM_LBUTTONUP, 0, at(30, 25)), 0);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(50, 50));
    EXPECT_EQ(form.getX(), x0 + 20) << "released: no more moving";

    // Negative offsets are signed 16-bit values.
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(-5, 4));
    EXPECT_EQ(form.getX(), x0 + 5);
    EXPECT_EQ(form.getY(), y0 + 9);
    SendMessageW(player, WM_LBUTTONUP, 0, at(-5, 4));
}

TEST_F(FormOpsTest, NormalModeDragsOnlyWhenEnabledAndCaptures) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.leftMouseButton = ButtonNormal;
    Form& form = makeForm(1, definition);
    HWND player = form.playerWindow();
    const int x0 = form.getX();

    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));
    EXPECT_EQ(form.getX(), x0) << "drag not enabled";

    form.enableDrag();
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    EXPECT_EQ(GetCapture(), player);
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    EXPECT_EQ(form.getX(), x0 + 30);
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));
    EXPECT_EQ(GetCapture(), nullptr);

    form.disableDrag();
    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));
    EXPECT_EQ(form.getX(), x0 + 30);
}

TEST_F(FormOpsTest, SwallowedButtonsStillOpenTheContextMenu) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.leftMouseButton = ButtonSwallowed;
    definition.rightMouseButton = ButtonSwallowed;
    definition.middleMouseButton = ButtonDrag;
    Form& form = makeForm(1, definition);
    HWND player = form.playerWindow();
    form.enableDrag();
    const int x0 = form.getX();

    EXPECT_EQ(SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10)), 0);
    EXPECT_NE(GetCapture(), player) << "a swallowed press starts nothing";
    SendMessageW(player, WM_MOUSEMOVE, MK_LBUTTON, at(40, 10));
    EXPECT_EQ(form.getX(), x0);
    SendMessageW(player, WM_LBUTTONUP, 0, at(40, 10));

    EXPECT_EQ(SendMessageW(player, WM_RBUTTONDOWN, MK_RBUTTON, at(7, 9)), 0);
    EXPECT_TRUE(app.contextMenus.empty());
    SendMessageW(player, WM_RBUTTONUP, 0, at(7, 9));
    ASSERT_EQ(app.contextMenus.size(), 1u);
    RECT p{};
    GetWindowRect(player, &p);
    EXPECT_EQ(app.contextMenus[0].formId, 1);
    EXPECT_EQ(app.contextMenus[0].at.x, p.left + 7);
    EXPECT_EQ(app.contextMenus[0].at.y, p.top + 9);

    // The middle button in drag mode.
    SendMessageW(player, WM_MBUTTONDOWN, MK_MBUTTON, at(10, 10));
    SendMessageW(player, WM_MOUSEMOVE, MK_MBUTTON, at(16, 10));
    SendMessageW(player, WM_MBUTTONUP, 0, at(16, 10));
    EXPECT_EQ(form.getX(), x0 + 6);
}

// A release left of or above the player (the button was held while the mouse
// left it) carries negative client coordinates.
TEST_F(FormOpsTest, ContextMenuPointKeepsNegativeCoordinates) {
    Form& form = makePlainForm(1);
    HWND player = form.playerWindow();
    RECT p{};
    GetWindowRect(player, &p);
    for (auto [x, y] : {std::pair{-5, -3}, {-1, 4}, {6, -70}}) {
        app.contextMenus.clear();
        SendMessageW(player, WM_RBUTTONUP, 0, at(x, y));
        ASSERT_EQ(app.contextMenus.size(), 1u);
        EXPECT_EQ(app.contextMenus[0].at.x, p.left + x);
        EXPECT_EQ(app.contextMenus[0].at.y, p.top + y);
    }
}

TEST_F(FormOpsTest, RightDragModeOpensNoContextMenu) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.rightMouseButton = ButtonDrag;
    Form& form = makeForm(1, definition);
    EXPECT_EQ(SendMessageW(form.playerWindow(), WM_RBUTTONUP, 0, at(3, 3)), 0);
    EXPECT_TRUE(app.contextMenus.empty());
}

// --- screensaver -------------------------------------------------------------

// A window that counts the mouse moves it is sent: the screensaver's window.
class ScreensaverWindow {
  public:
    ScreensaverWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LyrTestScreensaverWindow";
        RegisterClassW(&wc);
        window_.reset(CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr, wc.hInstance, nullptr));
        moves = 0;
    }
    HWND get() const { return window_.get(); }
    static inline int moves = 0;

  private:
    static LRESULT CALLBACK procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_MOUSEMOVE)
            ++moves;
        return DefWindowProcW(w, m, wp, lp);
    }

    win::UniqueHwnd window_;
};

TEST_F(FormOpsTest, ScreensaverEndsOnTheChosenInput) {
    ScreensaverWindow saverWindow;
    app.startMode_ = kStartModeScreensaver;
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.leftMouseButton = ButtonNormal;
    Form& form = makeForm(1, definition, saverWindow.get());
    HWND player = form.playerWindow();

    SendMessageW(player, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(ScreensaverWindow::moves, 0) << "key presses do not end it at first";
    form.setKeyPressExits(true);
    SendMessageW(player, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(ScreensaverWindow::moves, 1);

    SetCursorPos(300, 300);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(1, 1)); // records the first position
    EXPECT_EQ(ScreensaverWindow::moves, 1);
    SetCursorPos(360, 300);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(1, 1));
    EXPECT_EQ(ScreensaverWindow::moves, 1) << "one axis only";
    SetCursorPos(360, 340);
    SendMessageW(player, WM_MOUSEMOVE, 0, at(1, 1));
    EXPECT_EQ(ScreensaverWindow::moves, 2);

    SendMessageW(player, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 1));
    EXPECT_EQ(ScreensaverWindow::moves, 3);
    SendMessageW(player, WM_LBUTTONUP, 0, at(1, 1));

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
TEST_F(FormOpsTest, ScreensaverPreviewLivesInItsWindowAndPlaysThePreviewMovie) {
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
        definition.previewMovie.setContent(scriptedMovie(9, {}), payload::ScrambleVariant::Movie);
        transcript.clear();
        app.main_ = nullptr;
        Form& form = makeForm(c.id, definition, saverWindow.get());
        ASSERT_TRUE(created);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.window(), GWL_STYLE));
        EXPECT_EQ((style & WS_CHILD) != 0, c.child);
        EXPECT_EQ(GetParent(form.window()) == saverWindow.get(), c.child);
        if (c.child) {
            RECT client{};
            GetClientRect(form.window(), &client);
            EXPECT_EQ(client.right, width) << "the screensaver window's client size, not adjusted";
            EXPECT_EQ(client.bottom, height);
            EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
        }
        const auto movies = transcript.movies();
        ASSERT_EQ(movies.size(), 1u);
        EXPECT_EQ(movies[0].rfind(c.movie, 0), 0u) << text::wideToUtf8(movies[0]);
        WIN32_FIND_DATAW data;
        HANDLE found = FindFirstFileW((app.workspace_ + L"\\~swd*").c_str(), &data);
        EXPECT_EQ(found, INVALID_HANDLE_VALUE) << "no bridge files";
        if (found != INVALID_HANDLE_VALUE)
            FindClose(found);
        form.destroyWindows();
    }
    app.main_ = nullptr;
}

// --- painting and the fixed movie area ----------------------------------------

TEST_F(FormOpsTest, FixedMovieAreaIsCentredAndSurroundedByItsColour) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.fixedMovieArea = true;
    definition.surroundColor = RGB(200, 30, 40);
    definition.movieAreaWidth = 100;
    definition.movieAreaHeight = 80;
    Form& form = makeForm(1, definition);
    ASSERT_TRUE(created);

    const auto playerInClient = [&] {
        RECT r{};
        GetWindowRect(form.playerWindow(), &r);
        MapWindowPoints(nullptr, form.window(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT p = playerInClient();
    EXPECT_EQ(p.left, 300 / 2 - 50);
    EXPECT_EQ(p.top, 200 / 2 - 40);
    EXPECT_EQ(p.right - p.left, 100);
    EXPECT_EQ(p.bottom - p.top, 80);

    SetWindowPos(form.window(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    RECT client{};
    GetClientRect(form.window(), &client);
    p = playerInClient();
    EXPECT_EQ(p.left, client.right / 2 - 50);
    EXPECT_EQ(p.top, client.bottom / 2 - 40);
    EXPECT_EQ(p.right - p.left, 100) << "the movie keeps its size";

    RedrawWindow(form.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::WindowDc dc(form.window());
    EXPECT_EQ(GetPixel(dc.get(), 10, 10), RGB(200, 30, 40));
    EXPECT_EQ(GetPixel(dc.get(), client.right - 10, client.bottom - 10), RGB(200, 30, 40));
    EXPECT_EQ(GetPixel(dc.get(), 0, 0), RGB(0, 0, 0)) << "the outline uses the current pen";
}

// --- modal forms --------------------------------------------------------------

Form* modalForm = nullptr;
TestFormsApp* modalApp = nullptr;

// Hides the form from inside the modal loop, as exitWithModalResult does.
void CALLBACK chooseAndHide(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EXPECT_TRUE(modalForm->isVisible()) << "shown while modal";
    modalApp->modalResult_ = L"chosen";
    modalForm->hide();
}

void CALLBACK onlyHide(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    modalForm->hide();
}

TEST_F(FormOpsTest, ShowModalRunsUntilTheFormIsHidden) {
    Form& form = makePlainForm(1);
    form.hide();
    modalForm = &form;
    modalApp = &app;
    app.modalResult_ = L"stale";
    SetTimer(nullptr, 0, 50, chooseAndHide);
    EXPECT_EQ(form.showModal(), L"chosen");
    SetTimer(nullptr, 0, 50, onlyHide);
    EXPECT_EQ(form.showModal(), L"") << "the old result is cleared first";
}

void CALLBACK closeTheApplication(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    modalApp->main_->closeApplication();
}

// Keeps a failing test from hanging: ends the modal loop the ordinary way.
void CALLBACK hideLate(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    modalForm->hide();
}

TEST_F(FormOpsTest, ClosingTheApplicationEndsAModalShow) {
    Form& main = makePlainForm(0, L"main");
    Form& form = makePlainForm(1);
    form.hide();
    modalForm = &form;
    modalApp = &app;
    SetTimer(nullptr, 0, 50, closeTheApplication);
    const UINT_PTR late = SetTimer(nullptr, 0, 5000, hideLate);
    form.showModal();
    KillTimer(nullptr, late);
    EXPECT_TRUE(main.quitRequested());
    EXPECT_TRUE(form.isVisible()) << "the modal show ran on after the application was closed";
}

// --- fading --------------------------------------------------------------------

BYTE layeredAlpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    GetLayeredWindowAttributes(window, &key, &alpha, &flags);
    return alpha;
}

// Pumps messages until `done` or about five seconds passed.
template <typename Done> bool waitFor(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        pump();
        Sleep(10);
    }
    return done();
}

TEST_F(FormOpsTest, LayeredFormsFadeInToTheirFinalOpacity) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.shapeKind = 1;
    definition.finalOpacity = 200;
    definition.fadeIn = 1;
    definition.fadeStepTime = 4;
    Form& fading = makeForm(1, definition);
    ASSERT_TRUE(created);
    EXPECT_LT(layeredAlpha(fading.window()), 200) << "starts transparent";
    EXPECT_TRUE(waitFor([&] { return layeredAlpha(fading.window()) == 200; }));

    definition.fadeIn = 0;
    Form& still = makeForm(2, definition);
    EXPECT_EQ(layeredAlpha(still.window()), 200) << "no fade: the final opacity at once";

    // Fading needs a layered or transparent form.
    auto plain = formDefinition(scriptedMovie(10, {}));
    plain.fadeIn = 1;
    plain.finalOpacity = 100;
    Form& opaque = makeForm(3, plain);
    EXPECT_FALSE(GetWindowLongPtrW(opaque.window(), GWL_EXSTYLE) & WS_EX_LAYERED);

    // Opacity is taken in its low eight bits.
    still.setOpacity(L"300");
    EXPECT_EQ(layeredAlpha(still.window()), 44);
    still.setOpacity(L"-1");
    EXPECT_EQ(layeredAlpha(still.window()), 255);
}

// The opacity as it changes, sampled every few milliseconds while the
// messages are served, until `done` (given the latest sample, so that a fade
// still running cannot pass the check between the sample and the test) or
// five seconds passed.
struct OpacitySample {
    DWORD atMs;
    int alpha;
};
template <typename Done> std::vector<OpacitySample> sampleOpacity(HWND window, Done done) {
    std::vector<OpacitySample> samples;
    const DWORD start = timeGetTime();
    while (timeGetTime() - start < 5000) {
        samples.push_back({timeGetTime() - start, layeredAlpha(window)});
        if (done(samples.back()))
            break;
        pump();
        Sleep(3);
    }
    return samples;
}

int distinctValues(const std::vector<OpacitySample>& samples) {
    std::vector<int> seen;
    for (const auto& s : samples)
        if (std::find(seen.begin(), seen.end(), s.alpha) == seen.end())
            seen.push_back(s.alpha);
    return static_cast<int>(seen.size());
}

TEST_F(FormOpsTest, FadesArePacedByTheStepTime) {
    // One step of opacity per 4 ms: 200 steps cannot take less than 800 ms
    // however late the thread wakes, and pass through many values.
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 200;
    definition.fadeIn = 1;
    definition.fadeOut = 1;
    definition.fadeStepTime = 4;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    const auto in =
        sampleOpacity(main.window(), [](const OpacitySample& last) { return last.alpha == 200; });
    ASSERT_EQ(in.back().alpha, 200) << "the fade-in ends at the final opacity";
    // The fade may have begun before the first sample: what is left of it
    // after that sample still needs its steps' time.
    EXPECT_GE(in.back().atMs - in.front().atMs + 20, (200u - in.front().alpha) * 4)
        << "paced by elapsed time; first sample " << in.front().alpha;
    // A jump would show two values; a busy machine samples a fade sparsely.
    EXPECT_GE(distinctValues(in), 5) << "a fade, not a jump";
    for (size_t i = 1; i < in.size(); ++i)
        ASSERT_GE(in[i].alpha, in[i - 1].alpha) << "at " << in[i].atMs << " ms";

    main.closeApplication();
    const auto out =
        sampleOpacity(main.window(), [&](const OpacitySample&) { return main.quitRequested(); });
    ASSERT_TRUE(main.quitRequested());
    EXPECT_GE(distinctValues(out), 4);
    // Down to nothing, then the hidden window gets its final opacity back.
    auto fading = out;
    while (fading.size() > 1 && fading.back().alpha == 200)
        fading.pop_back();
    for (size_t i = 1; i < fading.size(); ++i)
        ASSERT_LE(fading[i].alpha, fading[i - 1].alpha) << "at " << fading[i].atMs << " ms";
    EXPECT_GE(out.back().atMs + 20, 800u) << "200 steps of 4 ms";
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(layeredAlpha(main.window()), 200);
}

TEST_F(FormOpsTest, FadeOutStartsFromTheOpacityShown) {
    // No fade-in: the form shows its final opacity from the start, and the
    // fade-out still passes through the values below it.
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 150;
    definition.fadeOut = 1;
    definition.fadeStepTime = 3;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    EXPECT_EQ(layeredAlpha(main.window()), 150);
    main.setOpacity(L"120"); // the movie's own change counts too
    main.closeApplication();
    const auto out =
        sampleOpacity(main.window(), [&](const OpacitySample&) { return main.quitRequested(); });
    ASSERT_TRUE(main.quitRequested());
    EXPECT_GE(distinctValues(out), 4);
    EXPECT_GE(out.back().atMs + 20, 360u) << "120 steps of 3 ms";
}

TEST_F(FormOpsTest, MainFormFadesOutBeforeTheProgramEnds) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 120;
    definition.fadeOut = 1;
    definition.fadeStepTime = 3;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    main.closeApplication();
    EXPECT_FALSE(main.quitRequested()) << "the fade-out comes first";
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(waitFor([&] { return main.quitRequested(); }));
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(layeredAlpha(main.window()), 120) << "the hidden window gets its opacity back";
}

// The program's loop sleeps in GetMessageW, where the window changes the
// fade thread makes are handled without a return: the end of a fade-out must
// wake it, or the program would wait for some unrelated message to end.
TEST_F(FormOpsTest, EndOfAFadeOutWakesTheMessageLoop) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 1;
    definition.finalOpacity = 60;
    definition.fadeOut = 1;
    definition.fadeStepTime = 1;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);

    // Breaks the loop below when nothing else does.
    const win::UniqueHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> timedOut{false};
    const DWORD loopThread = GetCurrentThreadId();
    std::thread watchdog([&] {
        if (WaitForSingleObject(finished.get(), 30000) == WAIT_TIMEOUT) {
            timedOut = true;
            PostThreadMessageW(loopThread, WM_APP, 0, 0);
        }
    });
    main.closeApplication();
    MSG msg;
    while (!main.quitRequested() && !timedOut && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    SetEvent(finished.get());
    watchdog.join();
    EXPECT_TRUE(main.quitRequested());
    EXPECT_FALSE(timedOut) << "nothing woke the loop after the fade-out";
}

// A transparent form's movie plays in its popup: a fade-out hides both.
TEST_F(FormOpsTest, TransparentMainFormFadesOutWithItsMovie) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.shapeKind = 3;
    definition.finalOpacity = 200;
    definition.fadeOut = 1;
    definition.fadeStepTime = 1;
    Form& main = makeForm(0, definition);
    ASSERT_TRUE(created);
    HWND player = main.playerWindow();
    ASSERT_TRUE(IsWindowVisible(player));
    main.closeApplication();
    EXPECT_TRUE(waitFor([&] { return main.quitRequested(); }));
    pump();
    EXPECT_FALSE(IsWindowVisible(main.window()));
    EXPECT_FALSE(IsWindowVisible(player)) << "the movie shows again after the fade-out";
}

TEST_F(FormOpsTest, ClosingOneFadingFormLeavesTheOthersFade) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.shapeKind = 1;
    definition.finalOpacity = 255;
    definition.fadeIn = 1;
    definition.fadeStepTime = 4;
    Form& first = makeForm(1, definition);
    Form& second = makeForm(2, definition);
    first.close();
    EXPECT_EQ(first.window(), nullptr);
    EXPECT_TRUE(waitFor([&] { return layeredAlpha(second.window()) == 255; }));
}

// --- shapes --------------------------------------------------------------------

// A bottom-up 24-bit BMP file of black and white pixels (rows top first).
std::vector<std::uint8_t> bmpFile(int width, int height, const std::vector<bool>& white) {
    std::vector<std::uint32_t> pixels;
    for (bool w : white)
        pixels.push_back(w ? 0xFFFFFFu : 0u);
    return lyr::test::bmp24(width, height, pixels);
}

std::vector<RECT> regionRects(HRGN region) {
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<unsigned char> data(size);
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    GetRegionData(region, size, rgn);
    const auto* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
    return {rects, rects + rgn->rdh.nCount};
}

TEST_F(FormOpsTest, ShapeRegionsKeepTheNonBlackPixels) {
    struct Case {
        const char* what;
        int width, height, dx, dy;
        std::vector<bool> white;
        std::vector<RECT> expected;
    } cases[] = {
        {"black white black", 3, 1, 0, 0, {false, true, false}, {{1, 0, 2, 1}}},
        {"shifted", 3, 1, 10, 20, {false, true, false}, {{11, 20, 12, 21}}},
        {"all black", 2, 2, 0, 0, {false, false, false, false}, {}},
        {"two rows", 2, 2, 0, 0, {true, true, false, true}, {{0, 0, 2, 1}, {1, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        const auto bmp = bmpFile(c.width, c.height, c.white);
        win::UniqueHbitmap bitmap = loadShapeBitmap(bmp);
        ASSERT_TRUE(bitmap) << c.what;
        win::UniqueHrgn region = regionFromBitmap(bitmap.get(), c.dx, c.dy);
        ASSERT_TRUE(region) << c.what;
        const auto rects = regionRects(region.get());
        ASSERT_EQ(rects.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].left, c.expected[i].left) << c.what;
            EXPECT_EQ(rects[i].top, c.expected[i].top) << c.what;
            EXPECT_EQ(rects[i].right, c.expected[i].right) << c.what;
            EXPECT_EQ(rects[i].bottom, c.expected[i].bottom) << c.what;
        }
    }

    // More rectangles than one region call takes: 100 rows of 50 runs, made
    // in three calls and combined; the system merges equal rows into bands.
    std::vector<bool> stripes(100 * 100);
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = (i % 2) == 1;
    win::UniqueHbitmap bitmap = loadShapeBitmap(bmpFile(100, 100, stripes));
    win::UniqueHrgn region = regionFromBitmap(bitmap.get(), 0, 0);
    win::UniqueHrgn expected(CreateRectRgn(0, 0, 0, 0));
    for (int x = 1; x < 100; x += 2) {
        win::UniqueHrgn column(CreateRectRgn(x, 0, x + 1, 100));
        CombineRgn(expected.get(), expected.get(), column.get(), RGN_OR);
    }
    EXPECT_TRUE(EqualRgn(region.get(), expected.get()));

    // A PNG's transparent pixels fall outside the shape.
    const auto png = lyr::test::pngBytes(3, 1, {0xFF000000, 0xFFFFFFFF, 0x00FFFFFF});
    win::UniqueHrgn fromPng = regionFromBitmap(loadShapeBitmap(png).get(), 0, 0);
    ASSERT_TRUE(fromPng);
    const auto pngRects = regionRects(fromPng.get());
    ASSERT_EQ(pngRects.size(), 1u);
    EXPECT_EQ(pngRects[0].left, 1);
    EXPECT_EQ(pngRects[0].right, 2);

    const std::uint8_t notBmp[64] = {'P', 'K'};
    EXPECT_FALSE(loadShapeBitmap(notBmp));
    EXPECT_FALSE(regionFromBitmap(nullptr, 0, 0));
}

TEST_F(FormOpsTest, ShapedFormsAndShapesSetAtRunTime) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.shapeKind = 2;
    std::vector<bool> cross(9, false);
    for (int i : {1, 3, 4, 5, 7})
        cross[static_cast<size_t>(i)] = true;
    const auto bmp = bmpFile(3, 3, cross);
    definition.maskPicture.setContent(bmp, payload::ScrambleVariant::Movie);
    Form& shaped = makeForm(1, definition);
    ASSERT_TRUE(created);
    EXPECT_TRUE(shaped.flags() & FormFlag::Shaped);
    EXPECT_TRUE(GetWindowLongPtrW(shaped.window(), GWL_STYLE) & WS_POPUP);
    win::UniqueHrgn region(CreateRectRgn(0, 0, 0, 0));
    ASSERT_EQ(GetWindowRgn(shaped.window(), region.get()), COMPLEXREGION);
    EXPECT_EQ(regionRects(region.get()).size(), 3u);

    // Run time: a file, shifted, and cleared again.
    folders.file(L"shape.bmp", std::string(bmp.begin(), bmp.end()));
    Form& plain = makePlainForm(2);
    plain.setShapeAt(L"10", L"20", folders.pathOf(L"shape.bmp"));
    EXPECT_TRUE(plain.flags() & FormFlag::Shaped);
    ASSERT_NE(GetWindowRgn(plain.window(), region.get()), ERROR);
    RECT box{};
    GetRgnBox(region.get(), &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    plain.clearShape();
    EXPECT_FALSE(plain.flags() & FormFlag::Shaped);
    EXPECT_EQ(GetWindowRgn(plain.window(), region.get()), ERROR) << "no region any more";
    plain.setShape(folders.pathOf(L"missing.bmp"));
    EXPECT_FALSE(plain.flags() & FormFlag::Shaped);

    // A mask that is not a picture fails creation.
    auto broken = formDefinition(scriptedMovie(10, {}));
    broken.shapeKind = 2;
    const std::vector<std::uint8_t> junk(100, 7);
    broken.maskPicture.setContent(junk, payload::ScrambleVariant::Movie);
    makeForm(3, broken);
    EXPECT_FALSE(created);
}

// --- transparent forms -------------------------------------------------------------

TEST_F(FormOpsTest, TransparentFormsPlayInALayeredPopupThatFollows) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.shapeKind = 3;
    definition.finalOpacity = 400; // clamped
    Form& form = makeForm(1, definition);
    ASSERT_TRUE(created);
    EXPECT_TRUE(form.transparent);
    HWND player = form.playerWindow();
    EXPECT_EQ(GetWindow(player, GW_OWNER), form.window());
    EXPECT_TRUE(GetWindowLongPtrW(player, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(layeredAlpha(form.window()), 0) << "the form window itself is invisible";
    EXPECT_EQ(flash::playerHostAlpha(player), 255);
    RECT p{};
    GetWindowRect(player, &p);
    EXPECT_EQ(p.left, 200);
    EXPECT_EQ(p.top, 150);
    EXPECT_EQ(p.right - p.left, 300);

    SetWindowPos(form.window(), nullptr, 260, 190, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pump();
    GetWindowRect(player, &p);
    EXPECT_EQ(p.left, 260);
    EXPECT_EQ(p.top, 190);

    form.setOpacity(L"90");
    EXPECT_EQ(flash::playerHostAlpha(player), 90);
}

// --- placement ------------------------------------------------------------------------

// The definition's switches as the form's flags and the window's styles.
TEST_F(FormOpsTest, DefinitionsGiveTheFlagsAndStylesOfTheNormalWindow) {
    using Edit = void (*)(payload::FormDefinition&);
    constexpr DWORD kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
    constexpr FormFlags kBoxFlags = FormFlag::MinimizeBox | FormFlag::MaximizeBox |
                                    FormFlag::SystemMenu | FormFlag::Visible | FormFlag::ScaleMovie;
    struct Case {
        const char* what;
        Edit edit;
        FormFlags flags;
        DWORD styleOn, styleOff, exOn, exOff; // 32-bit words on both targets
        bool clientIsRequested;               // the client area is 300 x 200
    } cases[] = {
        {"standard", [](payload::FormDefinition& d) { d.borderStyle = 0; },
         kBoxFlags | FormFlag::BorderStandard, WS_CAPTION | WS_CLIPCHILDREN | kBoxes | WS_VISIBLE,
         WS_THICKFRAME | WS_POPUP, 0, WS_EX_TOOLWINDOW | WS_EX_LAYERED, true},
        {"sizeablestandard", [](payload::FormDefinition& d) { d.borderStyle = 1; },
         kBoxFlags | FormFlag::BorderSizeableStandard, WS_CAPTION | WS_THICKFRAME | kBoxes, 0, 0,
         WS_EX_TOOLWINDOW, true},
        {"tool", [](payload::FormDefinition& d) { d.borderStyle = 2; },
         kBoxFlags | FormFlag::BorderTool, WS_CAPTION | kBoxes, WS_THICKFRAME, WS_EX_TOOLWINDOW, 0,
         true},
        {"sizeabletool", [](payload::FormDefinition& d) { d.borderStyle = 3; },
         kBoxFlags | FormFlag::BorderSizeableTool, WS_CAPTION | WS_THICKFRAME, 0, WS_EX_TOOLWINDOW,
         0, true},
        {"dialog drops the boxes but keeps the system menu",
         [](payload::FormDefinition& d) { d.borderStyle = 4; }, kBoxFlags | FormFlag::BorderDialog,
         WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         0, WS_EX_TOOLWINDOW, true},
        {"noborder", [](payload::FormDefinition& d) { d.borderStyle = 5; },
         kBoxFlags | FormFlag::BorderNone, WS_POPUP | WS_CLIPCHILDREN,
         WS_CAPTION | kBoxes | WS_THICKFRAME, 0, 0, true},
        {"a border style out of range sets no border flag",
         [](payload::FormDefinition& d) { d.borderStyle = 6; }, kBoxFlags, WS_CAPTION | kBoxes,
         WS_THICKFRAME, 0, WS_EX_TOOLWINDOW, true},
        {"popup style", [](payload::FormDefinition& d) { d.popupStyle = true; },
         kBoxFlags | FormFlag::BorderSizeableStandard,
         WS_POPUP | WS_BORDER | WS_SYSMENU | WS_THICKFRAME, WS_DLGFRAME | WS_MINIMIZEBOX, 0, 0,
         true},
        {"no boxes",
         [](payload::FormDefinition& d) { d.minimizeBox = d.maximizeBox = d.systemMenu = false; },
         FormFlag::Visible | FormFlag::ScaleMovie | FormFlag::BorderSizeableStandard, WS_CAPTION,
         kBoxes, 0, 0, true},
        {"layered", [](payload::FormDefinition& d) { d.shapeKind = 1; },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::Layered, WS_CAPTION, 0,
         WS_EX_LAYERED, 0, true},
        {"hidden, topmost, keeping the aspect",
         [](payload::FormDefinition& d) {
             d.visible = false;
             d.topmost = true;
             d.keepAspect = true;
         },
         FormFlag::MinimizeBox | FormFlag::MaximizeBox | FormFlag::SystemMenu |
             FormFlag::ScaleMovie | FormFlag::KeepAspect | FormFlag::Topmost |
             FormFlag::BorderSizeableStandard,
         WS_CAPTION, WS_VISIBLE, WS_EX_TOPMOST, 0, true},
        {"starts minimised", [](payload::FormDefinition& d) { d.windowState = 1; },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::StartMinimized, WS_MINIMIZE,
         WS_MAXIMIZE, 0, 0, false},
        {"starts maximised", [](payload::FormDefinition& d) { d.windowState = 2; },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::StartMaximized, WS_MAXIMIZE,
         WS_MINIMIZE, 0, 0, false},
        {"fixed movie area",
         [](payload::FormDefinition& d) {
             d.fixedMovieArea = true;
             d.movieAreaWidth = 100;
             d.movieAreaHeight = 80;
         },
         kBoxFlags | FormFlag::BorderSizeableStandard | FormFlag::FixedMovieArea, WS_CAPTION, 0, 0,
         0, true},
    };
    int id = 1;
    for (const Case& c : cases) {
        auto definition = formDefinition(scriptedMovie(10, {}));
        c.edit(definition);
        Form& form = makeForm(id++, definition);
        ASSERT_TRUE(created) << c.what;
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.window(), GWL_STYLE));
        const auto ex = static_cast<DWORD>(GetWindowLongPtrW(form.window(), GWL_EXSTYLE));
        EXPECT_EQ(form.flags(), c.flags) << c.what;
        EXPECT_EQ(style & c.styleOn, c.styleOn) << c.what;
        EXPECT_EQ(style & c.styleOff, 0u) << c.what;
        EXPECT_EQ(ex & c.exOn, c.exOn) << c.what;
        EXPECT_EQ(ex & c.exOff, 0u) << c.what;
        if (c.clientIsRequested) {
            RECT client{};
            GetClientRect(form.window(), &client);
            EXPECT_EQ(client.right, 300) << c.what;
            EXPECT_EQ(client.bottom, 200) << c.what;
            EXPECT_EQ(form.getX(), 200) << c.what;
            EXPECT_EQ(form.getY(), 150) << c.what;
        }
        form.destroyWindows();
    }
}

TEST_F(FormOpsTest, PercentPositionsAndSizes) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.popupStyle = true; // so the window rectangle is the client area plus a border
    definition.positionUnit = kUnitPercent;
    definition.sizeUnit = kUnitPercent;
    definition.x = 10;
    definition.y = 5;
    definition.width = 50;
    definition.height = 40;
    Form& form = makeForm(1, definition);
    const int cx = GetSystemMetrics(SM_CXFULLSCREEN);
    const int cy = GetSystemMetrics(SM_CYFULLSCREEN);
    RECT client{};
    GetClientRect(form.window(), &client);
    EXPECT_EQ(client.right, percentOf(cx, 50));
    EXPECT_EQ(client.bottom, percentOf(cy, 40));
    EXPECT_EQ(client.right, (cx * 50 + 99) / 100 - 1) << "the factor lies just below 0.01";
    EXPECT_EQ(form.getX(), percentOf(cx, 10));
    EXPECT_EQ(form.getY(), percentOf(cy, 5));

    definition.centred = true;
    definition.width = 200;
    definition.height = 100;
    Form& centred = makeForm(2, definition);
    EXPECT_EQ(centred.getX(), cx / 2 - 100) << "centring uses the raw numbers";
    EXPECT_EQ(centred.getY(), cy / 2 - 50);
}

// --- lifetime ---------------------------------------------------------------------------

TEST_F(FormOpsTest, DestroyingTheMainWindowShutsTheRegistryDown) {
    Form& main = makePlainForm(0, L"main");
    Form& other = makePlainForm(1, L"other");
    // A transparent form still fading in when its owner goes.
    auto fading = formDefinition(scriptedMovie(10, {}), L"fading");
    fading.shapeKind = 3;
    fading.fadeIn = 1;
    fading.fadeStepTime = 50;
    fading.finalOpacity = 255;
    Form& ghost = makeForm(2, fading);
    ASSERT_TRUE(created);
    HWND ghostPlayer = ghost.playerWindow();
    ASSERT_EQ(app.registry().findFormById(1), &other);

    HWND otherPlayer = other.playerWindow();
    main.destroyWindows();
    EXPECT_EQ(app.registry().findFormById(1), nullptr) << "the registry forgot every form";
    EXPECT_EQ(main.window(), nullptr);

    // The other form's windows were owned by the main window and went with it.
    EXPECT_FALSE(IsWindow(otherPlayer));
    EXPECT_EQ(other.window(), nullptr);
    EXPECT_EQ(other.playerWindow(), nullptr);
    other.destroyWindows(); // nothing left to do, and no stale handle is touched
    EXPECT_FALSE(IsWindow(ghostPlayer));
    EXPECT_EQ(ghost.window(), nullptr);
    EXPECT_EQ(ghost.playerWindow(), nullptr);
}

HWND watchedPlayer = nullptr;
WNDPROC procedureAtDestroy = nullptr;

// Sees each message before the window procedure does.
LRESULT CALLBACK watchDestroy(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == watchedPlayer && message->message == WM_DESTROY)
        procedureAtDestroy =
            reinterpret_cast<WNDPROC>(GetWindowLongPtrW(message->hwnd, GWLP_WNDPROC));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(FormOpsTest, PlayerSubclassIsRemovedBeforeThePlayerGoes) {
    Form& form = makePlainForm(1);
    watchedPlayer = form.playerWindow();
    const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(watchedPlayer, GCLP_WNDPROC));
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(watchedPlayer, GWLP_WNDPROC)), own)
        << "the form's subclass sits in front of the player's own procedure";
    win::UniqueHhook hook(
        SetWindowsHookExW(WH_CALLWNDPROC, watchDestroy, nullptr, GetCurrentThreadId()));
    ASSERT_TRUE(hook);
    form.destroyWindows();
    EXPECT_FALSE(IsWindow(watchedPlayer));
    EXPECT_EQ(procedureAtDestroy, own) << "the player's own procedure is back when it goes";
}

BOOL CALLBACK countFormWindow(HWND window, LPARAM counter) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wcscmp(className, kFormWindowClass) == 0)
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

int formWindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countFormWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(FormOpsTest, RunTimeFormsUseIdsAndNamesAsTheAppDoes) {
    Form& main = makePlainForm(forms.takeNextId(), L"main");
    app.main_ = &main;
    const auto movie = scriptedMovie(10, {});
    folders.file(L"extra.swf", std::string(movie.begin(), movie.end()));

    RuntimeFormRequest request{L"extra", folders.pathOf(L"extra.swf"), 40, 50, 320, 200, L"tool"};
    ASSERT_TRUE(createFormAtRunTime(app, forms, request));
    Form* extra = forms.find(1);
    ASSERT_TRUE(extra);
    EXPECT_EQ(app.registry().findFormById(1), extra);
    EXPECT_EQ(extra->name, L"extra");
    EXPECT_EQ(extra->getTitle(), L"form");
    EXPECT_TRUE(extra->isVisible());
    EXPECT_TRUE(GetWindowLongPtrW(extra->window(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(extra->window(), GW_OWNER), main.window());
    EXPECT_TRUE(extra->isReady());

    // A name in use: refused without using an id.
    EXPECT_FALSE(createFormAtRunTime(app, forms, request));
    // An unreadable movie uses an id up and leaves nothing behind.
    request.name = L"broken";
    request.moviePath = folders.pathOf(L"missing.swf");
    EXPECT_FALSE(createFormAtRunTime(app, forms, request));
    EXPECT_EQ(forms.forms().size(), 2u);
    EXPECT_EQ(forms.takeNextId(), 3);

    // A file too short to be a movie fails only once the form was added and its
    // window made: it is taken out of the list and the registry again.
    folders.file(L"short.swf", "FW");
    request.name = L"short";
    request.moviePath = folders.pathOf(L"short.swf");
    EXPECT_FALSE(createFormAtRunTime(app, forms, request));
    EXPECT_EQ(forms.forms().size(), 2u);
    EXPECT_EQ(forms.find(4), nullptr);
    EXPECT_EQ(app.registry().findFormById(4), nullptr);
    EXPECT_EQ(app.registry().findFormByName(L"short"), nullptr);
    EXPECT_EQ(formWindowsOfThisThread(), 2) << "no window of the failed form is left";

    const auto definition = runtimeFormDefinition({L"t", L"", 0, 0, 10, 10, L"transparent"});
    EXPECT_EQ(definition.shapeKind, 3);
    EXPECT_EQ(definition.borderStyle, 0);
    EXPECT_EQ(runtimeFormDefinition({L"t", L"", 0, 0, 10, 10, L"noborder"}).borderStyle, 5);
    EXPECT_EQ(runtimeFormDefinition({L"t", L"", 0, 0, 10, 10, L"Dialog"}).borderStyle, 0);
}

TEST_F(FormOpsTest, SplashHookRunsForTheMainFormOnly) {
    makePlainForm(0, L"main");
    makePlainForm(1, L"other");
    EXPECT_EQ(app.splashFor, std::vector<int>{0});
}

TEST_F(FormOpsTest, TrayAndApplicationTextsGoToTheApplication) {
    Form& form = makePlainForm(1);
    form.showTrayIcon();
    form.setTrayIcon(L"C:\\i.ico");
    form.setTrayTooltip(L"tip");
    form.showBalloon(L"T", L"body", L"info", 3000, L"onTag");
    form.removeTrayIcon();
    EXPECT_EQ(app.trayCalls,
              (std::vector<std::wstring>{L"show", L"icon C:\\i.ico", L"tip tip",
                                         L"balloon T|body|info|3000|onTag", L"remove"}));
    EXPECT_EQ(form.getApplicationTextA(), L"normal");
    form.setApplicationTextA(L"alpha");
    form.setApplicationTextB(L"beta");
    EXPECT_EQ(app.textA_, L"alpha");
    EXPECT_EQ(form.getApplicationTextB(), L"beta");
}

} // namespace
} // namespace lyr::forms::test
