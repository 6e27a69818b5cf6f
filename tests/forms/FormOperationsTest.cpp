// The form's simple operations: visibility, caption, state, size and position,
// styles, drop modes, the status bar, the player's operations, modal shows and
// what the form hands on to the application.
#include "FormsTestSupport.h"

#include <commctrl.h>

namespace lyr::forms::test {
namespace {

using FormOpsTest = FormsTest;

// --- simple operations -------------------------------------------------------

TEST_F(FormOpsTest, VisibilityTextOnlyHidesForExactlyFalse) {
    // Only the exact lowercase word "false" hides the form; "False", "0", the empty string and the
    // rest leave it and its player shown. Each round hides first, so a passing check proves
    // setVisible showed the form again.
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

// Any text other than exactly "false", including "FALSE" and the empty string, clears the caption
// bits, while "false" restores them.
TEST_F(FormOpsTest, CaptionIsAddedOnlyForExactlyFalse) {
    Form& form = makePlainForm(1);
    const auto hasCaption = [&] {
        // WS_CAPTION is the two bits WS_BORDER and WS_DLGFRAME, so comparing with the whole mask
        // demands both; the check against 0 below demands neither.
        return (GetWindowLongPtrW(form.window(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    };
    ASSERT_TRUE(hasCaption());
    // The rectangle is taken before any toggling so the end of the test can confirm the frame
    // changes leave the form's top-left where it was.
    const RECT before = [&] {
        RECT r{};
        GetWindowRect(form.window(), &r);
        return r;
    }();
    for (const wchar_t* text : {L"true", L"", L"FALSE"}) {
        // Restoring the caption before each word makes every round start from a captioned window.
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
    // Leading spaces and a trailing "px" are tolerated: "  45px" is read as 45.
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
        // Each expected delivery is a var line for onFormReposition carrying the form name "panel"
        // and the new x and y as text.
        return var({L"onFormReposition", L"panel", std::to_wstring(x), std::to_wstring(y)});
    };
    const std::vector<std::wstring> home{at(123, 45)};
    // A count of 2 moves the form to (125,47) then (121,43), twice over, then back to (123,45):
    // two pixels either side of home.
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
        // rfind with position 0 is a prefix test, so only reposition deliveries are kept and other
        // transcript lines are ignored.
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

    // A 3000-character title reads back as 2047 characters, 2048 less one for the terminator.
    form.setTitle(std::wstring(3000, L'a'));
    EXPECT_EQ(form.getTitle().size(), 2047u) << "at most the buffer, less its terminator";
}

TEST_F(FormOpsTest, StyleWordsChangeTheFrameAndAlwaysDropTopmost) {
    auto definition = formDefinition(scriptedMovie(10, {}));
    definition.topmost = true;
    Form& form = makeForm(1, definition);
    const auto style = [&] { return GetWindowLongPtrW(form.window(), GWL_STYLE); };
    const auto exStyle = [&] { return GetWindowLongPtrW(form.window(), GWL_EXSTYLE); };
    // Asserted first, so the later check that setStyle dropped topmost has a bit to drop.
    ASSERT_TRUE(exStyle() & WS_EX_TOPMOST);

    const LONG_PTR styleBefore = style();
    const LONG_PTR exBefore = exStyle() & ~static_cast<LONG_PTR>(WS_EX_TOPMOST);
    // Words are case-sensitive, so "Tool" changes neither style word apart from clearing
    // WS_EX_TOPMOST.
    form.setStyle(L"Tool"); // unknown: only the topmost setting goes
    EXPECT_FALSE(exStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(style(), styleBefore);
    EXPECT_EQ(exStyle() & ~static_cast<LONG_PTR>(WS_EX_TOPMOST), exBefore);

    // Each case gives whether the word leaves the tool-window extended bit, the thick sizing frame
    // and the border bit set; only "noborder" clears WS_BORDER.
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
    // The dialog word also leaves WS_DLGFRAME, the other half of the caption.
    form.setStyle(L"dialog");
    EXPECT_TRUE(style() & WS_DLGFRAME);

    // The maximise box is toggled both ways; the system menu is only checked for removal.
    form.setMaximizeBox(false);
    EXPECT_FALSE(style() & WS_MAXIMIZEBOX);
    form.setMaximizeBox(true);
    EXPECT_TRUE(style() & WS_MAXIMIZEBOX);
    form.setSystemMenu(false);
    EXPECT_FALSE(style() & WS_SYSMENU);
}

// checkDropMode returns 0 for the exact lowercase words send, drag and ignore, given as
// std::wstring or as a C string, and nonzero for any other word, a case change, the empty string
// or a null pointer.
TEST_F(FormOpsTest, DropModesAndTheirCheck) {
    Form& form = makePlainForm(1);
    for (const wchar_t* mode : {L"send", L"drag", L"ignore"}) {
        EXPECT_EQ(form.checkDropMode(std::wstring(mode)), 0);
        EXPECT_EQ(form.checkDropMode(mode), 0);
    }
    for (const wchar_t* mode : {L"Send", L"", L"drop"})
        EXPECT_NE(form.checkDropMode(std::wstring(mode)), 0) << text::wideToUtf8(mode);
    // The cast picks the C-string overload, so a null pointer is tested rather than an empty
    // std::wstring.
    EXPECT_NE(form.checkDropMode(static_cast<const wchar_t*>(nullptr)), 0);

    EXPECT_FALSE(GetWindowLongPtrW(form.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    form.enableFileDrop();
    EXPECT_TRUE(GetWindowLongPtrW(form.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    form.disableFileDrop();
    EXPECT_FALSE(GetWindowLongPtrW(form.window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(FormOpsTest, StatusBarIsMadeOnceAndTakesText) {
    Form& form = makePlainForm(1);
    // Text set before the bar exists is not kept: the bar made below reads back empty.
    form.setStatusText(L"before"); // nothing to show it yet
    form.showStatusBar();
    // The second call must not add a second bar; the loop counts the form's status-bar children by
    // class name, compared without case.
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
    // SB_GETTEXTW with part 0 copies the first part's text into the 64-character buffer, enough
    // for the short texts used here.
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
    // gotoLabel reaches the player as the target "/" and the label, joined by " | ".
    EXPECT_EQ(transcript.events(L"gotolabel"), std::vector<std::wstring>{L"/ | intro"});
    EXPECT_EQ(transcript.events(L"align"), std::vector<std::wstring>{L"5"});
    EXPECT_EQ(transcript.events(L"base"), std::vector<std::wstring>{L"C:\\movies"});
    EXPECT_EQ(transcript.events(L"bgcolor"), std::vector<std::wstring>{L"#102030"});
    EXPECT_EQ(transcript.events(L"flashvars"), std::vector<std::wstring>{L"a=1&b=2"});

    // Without a player every operation fails quietly.
    form.destroyWindows();
    // Once the windows are destroyed the player handle is null, the checked setters return false
    // and getVariable returns empty, while sendXmlToMovie still reports true.
    EXPECT_EQ(form.getPlayerWindow(), nullptr);
    EXPECT_FALSE(form.setVariableChecked(L"x", L"y"));
    EXPECT_FALSE(form.setScaleMode(1));
    EXPECT_FALSE(form.loadMovieLayer(1, L"x.swf"));
    EXPECT_EQ(form.getVariable(L"score"), L"");
    EXPECT_TRUE(form.sendXmlToMovie(L"<invoke/>"));
}

// --- modal forms --------------------------------------------------------------

Form* modalForm = nullptr;
// Timer procedures take no user data, so each test sets these globals to the form and application
// the callbacks below act on before starting a timer.
TestFormsApp* modalApp = nullptr;

// Hides the form from inside the modal loop, as exitWithModalResult does.
void CALLBACK chooseAndHide(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer is killed before it acts so the modal loop cannot dispatch the callback a second
    // time.
    KillTimer(nullptr, id);
    EXPECT_TRUE(modalForm->isVisible()) << "shown while modal";
    // The result is set before hiding, because hiding is what ends showModal, which then returns
    // the application's modal result.
    modalApp->modalResult_ = L"chosen";
    modalForm->hide();
}

void CALLBACK onlyHide(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    modalForm->hide();
}

// showModal shows the hidden form, returns only once something hides it, and returns the modal
// result; the 50 ms timers fire while that loop runs.
TEST_F(FormOpsTest, ShowModalRunsUntilTheFormIsHidden) {
    Form& form = makePlainForm(1);
    form.hide();
    modalForm = &form;
    modalApp = &app;
    app.modalResult_ = L"stale";
    // A null window with id 0 makes a thread timer, whose callback runs when the modal loop
    // dispatches its WM_TIMER message.
    SetTimer(nullptr, 0, 50, chooseAndHide);
    EXPECT_EQ(form.showModal(), L"chosen");
    SetTimer(nullptr, 0, 50, onlyHide);
    // The first run returned "chosen" rather than "stale"; this run only hides, so it must return
    // an empty result.
    EXPECT_EQ(form.showModal(), L"") << "the old result is cleared first";
}

void CALLBACK closeTheApplication(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // The application is closed through the main form held by the application, not through the
    // modal form.
    modalApp->main_->closeApplication();
}

// Keeps a failing test from hanging: ends the modal loop the ordinary way.
void CALLBACK hideLate(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    modalForm->hide();
}

// Closing the application through the main form from inside the modal loop makes showModal return
// with the main form's quit flag set, while the modal form stays visible.
TEST_F(FormOpsTest, ClosingTheApplicationEndsAModalShow) {
    Form& main = makePlainForm(0, L"main");
    Form& form = makePlainForm(1);
    form.hide();
    modalForm = &form;
    modalApp = &app;
    SetTimer(nullptr, 0, 50, closeTheApplication);
    // The 5-second timer hides the form only if closing failed to end the loop, and it is killed
    // right after showModal returns so it cannot fire during a later test.
    const UINT_PTR late = SetTimer(nullptr, 0, 5000, hideLate);
    form.showModal();
    KillTimer(nullptr, late);
    EXPECT_TRUE(main.quitRequested());
    EXPECT_TRUE(form.isVisible()) << "the modal show ran on after the application was closed";
}

// Each tray call is forwarded to the application in order and recorded as one line with its
// arguments; the balloon's title, body, icon word, time and tag are joined by "|".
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
    // Application text A reads "normal" before any set, and both setters write through to the
    // application's fields.
    EXPECT_EQ(form.getApplicationTextA(), L"normal");
    form.setApplicationTextA(L"alpha");
    form.setApplicationTextB(L"beta");
    EXPECT_EQ(app.textA_, L"alpha");
    EXPECT_EQ(form.getApplicationTextB(), L"beta");
}

} // namespace
} // namespace lyr::forms::test
