// Window events as the movie receives them: real window messages to real
// forms, and what the stand-in player was given, in order.
#include "FormsTestSupport.h"

#include "flashhost/FlashNotifications.h"

#include <shlobj.h>

#include <optional>

namespace lyr::forms::test {
namespace {

using swf::ScriptAction;

// A second top-level window of the thread to take the focus away.
class FocusThief {
  public:
    // A visible top-level STATIC window of the same thread at 700,500, 120 by 80, so that it can
    // take the focus. UniqueHwnd destroys it together with the object.
    FocusThief()
        : window_(CreateWindowExW(0, L"STATIC", L"thief", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700,
                                  500, 120, 80, nullptr, nullptr, nullptr, nullptr)) {}
    HWND get() const { return window_.get(); }

  private:
    win::UniqueHwnd window_;
};

class FormEventsTest : public FormsTest {
  protected:
    // Makes a version 10 form with no script, named panel unless another name is given; the
    // expected events carry this name. The transcript is cleared so that the test sees only what
    // it causes itself.
    Form& makeEventForm(int id, const wchar_t* name = L"panel") {
        Form& form = makeForm(id, formDefinition(scriptedMovie(10, {}), name));
        EXPECT_TRUE(created);
        transcript.clear();
        return form;
    }

    // Changes position only, with no size, z-order or activation change, so no focus events mix
    // with the move. The pump lets posted messages reach the form before the caller reads the
    // transcript.
    static void moveTo(Form& form, int x, int y) {
        SetWindowPos(form.window(), nullptr, x, y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pump();
    }

    // The same for size alone; the window's top-left corner stays where it is.
    static void resizeTo(Form& form, int width, int height) {
        SetWindowPos(form.window(), nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        pump();
    }
};

// A move delivers a legacy variable with the form name and new position, then a record with the
// same fields.
TEST_F(FormEventsTest, MoveSendsFormReposition) {
    Form& form = makeEventForm(1);
    moveTo(form, 240, 170);
    EXPECT_EQ(transcript.deliveries(),
              (std::vector<std::wstring>{
                  var({L"onFormReposition", L"panel", L"240", L"170"}),
                  record(L"FormReposition", L"formname<{p}>panel<{!p!}>x<{p}>240<{!p!}>y<{p}>170"),
              }));
}

// A resize is reported as a restore followed by a resize. Each comes as a legacy variable and then
// a record, and both carry the window size and the client size.
TEST_F(FormEventsTest, ResizeSendsRestoreThenResizeWithBothRectangles) {
    Form& form = makeEventForm(1);
    resizeTo(form, 420, 330);
    const events::FormSize size = form.currentSize();
    EXPECT_EQ(size.width, 420);
    EXPECT_EQ(size.height, 330);
    // The client area is smaller than the window by the width of its frame.
    EXPECT_LT(size.clientWidth, 420);
    EXPECT_LT(size.clientHeight, 330);
    EXPECT_EQ(transcript.deliveries(), (std::vector<std::wstring>{
                                           legacyFormFields(L"onFormRestore", L"panel", size),
                                           record(L"FormRestore", formFields(L"panel", size)),
                                           legacyFormFields(L"onFormResize", L"panel", size),
                                           record(L"FormResize", formFields(L"panel", size)),
                                       }));
    // The player fills the client area.
    RECT player{};
    // The player's client rectangle equals the form's client size.
    GetClientRect(form.playerWindow(), &player);
    EXPECT_EQ(player.right, size.clientWidth);
    EXPECT_EQ(player.bottom, size.clientHeight);
}

// For form 0, an AppRestore pair is delivered between FormRestore and FormResize.
TEST_F(FormEventsTest, ResizeOfTheMainFormAddsAppRestore) {
    Form& form = makeEventForm(0, L"main");
    resizeTo(form, 400, 300);
    const events::FormSize size = form.currentSize();
    EXPECT_EQ(transcript.deliveries(), (std::vector<std::wstring>{
                                           legacyFormFields(L"onFormRestore", L"main", size),
                                           record(L"FormRestore", formFields(L"main", size)),
                                           var({L"onAppRestore", L"true"}),
                                           record(L"AppRestore", L"status<{p}>true"),
                                           legacyFormFields(L"onFormResize", L"main", size),
                                           record(L"FormResize", formFields(L"main", size)),
                                       }));
}

// Focus moving between a form and its own player tells the movie nothing. Only gaining focus from
// outside, or losing it to another window, is reported.
TEST_F(FormEventsTest, FocusChangesExceptBetweenTheFormAndItsPlayer) {
    Form& form = makeEventForm(1);
    FocusThief thief;
    const auto focusTrue = std::vector<std::wstring>{
        var({L"onFormChangeFocus", L"panel", L"true"}),
        record(L"FormChangeFocus", L"status<{p}>true"),
    };
    const auto focusFalse = std::vector<std::wstring>{
        var({L"onFormChangeFocus", L"panel", L"false"}),
        record(L"FormChangeFocus", L"status<{p}>false"),
    };
    struct Step {
        const char* what;
        HWND to;
        std::vector<std::wstring> expected;
    } steps[] = {
        {"form gets it", form.window(), focusTrue},
        {"form to its player", form.playerWindow(), {}},
        {"player back to the form", form.window(), focusTrue},
        {"form to its player again", form.playerWindow(), {}},
        {"player loses it to another window", thief.get(), focusFalse},
        {"form gets it from outside", form.window(), focusTrue},
        {"form loses it to another window", thief.get(), focusFalse},
    };
    // Starts with the other window focused, so the first step is a real gain of focus.
    SetFocus(thief.get());
    pump();
    ASSERT_EQ(GetFocus(), thief.get());
    for (const Step& s : steps) {
        transcript.clear();
        SetFocus(s.to);
        pump();
        // The focus must really have moved before the deliveries mean anything.
        ASSERT_EQ(GetFocus(), s.to) << s.what;
        EXPECT_EQ(transcript.deliveries(), s.expected) << s.what;
    }
}

// The rows of both procedures' tables that need no real user input: what each
// message answers and what reaches the movie, sent straight to the window.
TEST_F(FormEventsTest, MessageRowsAnswerAndTellTheMovieAsTheTablesSay) {
    // Each row sends one message straight to the form or the player, then checks the returned
    // value where one is given, and the deliveries.
    Form& form = makeEventForm(1);
    FocusThief thief;
    // The form is placed at 260,190, and WM_MOVING and WM_SIZING must report this place rather
    // than the proposed rectangle.
    moveTo(form, 260, 190);
    transcript.clear();
    RECT proposed{10, 20, 330, 240}; // a drag rectangle, not the window's own
    const auto reposition = std::vector<std::wstring>{
        var({L"onFormReposition", L"panel", L"260", L"190"}),
        record(L"FormReposition", L"formname<{p}>panel<{!p!}>x<{p}>260<{!p!}>y<{p}>190"),
    };
    const auto focus = [](const wchar_t* status) {
        return std::vector<std::wstring>{
            var({L"onFormChangeFocus", L"panel", status}),
            record(L"FormChangeFocus", std::wstring(L"status<{p}>") + status)};
    };
    // Turns a window handle into the wParam of a kill-focus message, which names the window
    // receiving the focus.
    const auto wp = [](HWND w) { return reinterpret_cast<WPARAM>(w); };
    // Both windows answer WM_ERASEBKGND with 1. WM_SETFOCUS reports true only on the form. A
    // kill-focus naming the partner window reports nothing, while one naming the other window
    // reports false from either window.
    struct Row {
        const char* what;
        HWND to;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::optional<LRESULT> result; // none where the table says default
        std::vector<std::wstring> expected;
    } rows[] = {
        {"form WM_ERASEBKGND", form.window(), WM_ERASEBKGND, 0, 0, 1, {}},
        {"player WM_ERASEBKGND", form.playerWindow(), WM_ERASEBKGND, 0, 0, 1, {}},
        {"form WM_SETFOCUS", form.window(), WM_SETFOCUS, 0, 0, 0, focus(L"true")},
        {"player WM_SETFOCUS", form.playerWindow(), WM_SETFOCUS, 0, 0, 0, {}},
        {"form WM_KILLFOCUS to its player",
         form.window(),
         WM_KILLFOCUS,
         wp(form.playerWindow()),
         0,
         0,
         {}},
        {"form WM_KILLFOCUS to a stranger", form.window(), WM_KILLFOCUS, wp(thief.get()), 0, 0,
         focus(L"false")},
        {"player WM_KILLFOCUS to its form",
         form.playerWindow(),
         WM_KILLFOCUS,
         wp(form.window()),
         0,
         0,
         {}},
        {"player WM_KILLFOCUS to a stranger", form.playerWindow(), WM_KILLFOCUS, wp(thief.get()), 0,
         0, focus(L"false")},
        {"form WM_MOVING reports the window's own place", form.window(), WM_MOVING, 0,
         reinterpret_cast<LPARAM>(&proposed), std::nullopt, reposition},
        {"form WM_SIZING reports the window's own place", form.window(), WM_SIZING, WMSZ_RIGHT,
         reinterpret_cast<LPARAM>(&proposed), std::nullopt, reposition},
        {"form WM_PAINT", form.window(), WM_PAINT, 0, 0, 0, {}},
    };
    // Rows without a result are checked only for what they deliver.
    for (const Row& r : rows) {
        transcript.clear();
        const LRESULT result = SendMessageW(r.to, r.message, r.wParam, r.lParam);
        if (r.result) {
            EXPECT_EQ(result, *r.result) << r.what;
        }
        EXPECT_EQ(transcript.deliveries(), r.expected) << r.what;
    }

    // An external-call notification is answered (1) only when the player sent it.
    flash::FlashCallNotify call{};
    call.header.hwndFrom = thief.get();
    call.header.code = flash::kNotifyFlashCall;
    call.request = L"<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments><string>000001"
                   L"</string><string></string></arguments></invoke>";
    // The same request is answered 0 while hwndFrom is the other window, and 1 once it is the
    // player's handle.
    EXPECT_EQ(SendMessageW(form.window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&call)), 0);
    call.header.hwndFrom = form.playerWindow();
    EXPECT_EQ(SendMessageW(form.window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&call)), 1);
}

// wParam 2 is non-zero yet reports false, because only the value 1 counts as the application
// gaining focus.
TEST_F(FormEventsTest, AppChangeFocusIsTrueOnlyForExactlyOne) {
    Form& form = makeEventForm(1);
    for (WPARAM w : {WPARAM(1), WPARAM(0), WPARAM(2)}) {
        transcript.clear();
        SendMessageW(form.window(), WM_ACTIVATEAPP, w, 0);
        const std::wstring status = w == 1 ? L"true" : L"false";
        EXPECT_EQ(transcript.deliveries(),
                  (std::vector<std::wstring>{var({L"onAppChangeFocus", status}),
                                             record(L"AppChangeFocus", L"status<{p}>" + status)}))
            << w;
    }
}

TEST_F(FormEventsTest, CloseWithAndWithoutTheExitHandler) {
    Form& main = makeEventForm(0, L"main");
    Form& other = makeEventForm(1, L"other");
    const auto formClose = std::vector<std::wstring>{var({L"onFormClose", L"true"}),
                                                     record(L"FormClose", L"status<{p}>true")};

    // With the exit handler the forms stay; the main form tells of AppExit first.
    main.enableExitHandler();
    other.enableExitHandler();
    transcript.clear();
    // With the handler on, closing the main form delivers AppExit and then FormClose, and neither
    // hides the form nor requests quit.
    SendMessageW(main.window(), WM_CLOSE, 0, 0);
    std::vector<std::wstring> expected{var({L"onAppExit", L"true"}),
                                       record(L"AppExit", L"status<{p}>true")};
    expected.insert(expected.end(), formClose.begin(), formClose.end());
    EXPECT_EQ(transcript.deliveries(), expected);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.quitRequested());

    transcript.clear();
    // A child form with the handler gets only FormClose and stays shown.
    SendMessageW(other.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(transcript.deliveries(), formClose);
    EXPECT_TRUE(other.isVisible());
}

TEST_F(FormEventsTest, CloseWithoutTheExitHandlerHidesOrEndsTheProgram) {
    Form& main = makeEventForm(0, L"main");
    Form& other = makeEventForm(1, L"other");
    // Without the handler, a child form is hidden; its window still exists and the program goes
    // on.
    SendMessageW(other.window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(IsWindow(other.window())) << "a closed child form is only hidden";
    EXPECT_FALSE(main.quitRequested());

    // Closing the main form requests quit and hides the form.
    SendMessageW(main.window(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(main.quitRequested());
    EXPECT_FALSE(main.isVisible());
    // Focus may move as windows hide; nothing tells of a close.
    for (const auto& line : transcript.deliveries())
        EXPECT_EQ(line.find(L"Close"), std::wstring::npos) << text::wideToUtf8(line);
}

// Alt+F4 is answered 0 from either window. With allowClose off nothing happens. With the exit
// handler, AppExit is reported and the form stays. Otherwise a child form is destroyed.
TEST_F(FormEventsTest, AltF4FollowsTheExitHandlerThenAllowClose) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"a");
    definition.allowClose = false;
    Form& locked = makeForm(1, definition);
    Form& open = makeForm(2, formDefinition(scriptedMovie(10, {}), L"b"));
    Form& handled = makeForm(3, formDefinition(scriptedMovie(10, {}), L"c"));
    handled.enableExitHandler();
    // Cleared here because these forms were made with makeForm, which does not clear the
    // transcript the way makeEventForm does.
    transcript.clear();

    // From the form window and from the player alike; the system close never runs.
    EXPECT_EQ(SendMessageW(locked.window(), WM_SYSKEYDOWN, VK_F4, 0), 0);
    EXPECT_EQ(SendMessageW(locked.playerWindow(), WM_SYSKEYDOWN, VK_F4, 0), 0);
    pump();
    EXPECT_TRUE(locked.isVisible());
    EXPECT_TRUE(transcript.deliveries().empty());

    EXPECT_EQ(SendMessageW(handled.playerWindow(), WM_SYSKEYDOWN, VK_F4, 0), 0);
    EXPECT_EQ(transcript.deliveries(),
              (std::vector<std::wstring>{var({L"onAppExit", L"true"}),
                                         record(L"AppExit", L"status<{p}>true")}));
    EXPECT_TRUE(handled.isVisible());

    // The form is registered under id 2 before the close and is gone from the registry after it,
    // while the Form object keeps its id.
    ASSERT_TRUE(app.registry().findFormById(2));
    SendMessageW(open.window(), WM_SYSKEYDOWN, VK_F4, 0);
    EXPECT_EQ(open.window(), nullptr) << "closing a child form destroys its windows";
    EXPECT_EQ(app.registry().findFormById(2), nullptr);
    EXPECT_EQ(open.getId(), 2) << "the object itself stays";
}

TEST_F(FormEventsTest, EscapeClosesTheApplicationOnlyWhenAllowed) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.closeOnEscape = false;
    Form& main = makeForm(0, definition);
    // With closeOnEscape off, Escape sent to either window leaves the program running.
    SendMessageW(main.window(), WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(main.playerWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(main.quitRequested());
    // Drops all forms and the app's main pointer, so that a new form 0 can be made.
    forms.destroyAll();
    app.main_ = nullptr;

    definition.closeOnEscape = true;
    Form& second = makeForm(0, definition);
    // Other keys do nothing, while Escape on the player of form 0 requests quit.
    SendMessageW(second.playerWindow(), WM_KEYDOWN, 'A', 0);
    EXPECT_FALSE(second.quitRequested());
    SendMessageW(second.playerWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(second.quitRequested());
}

TEST_F(FormEventsTest, EscapeOnASecondFormOnlyHidesIt) {
    auto definition = formDefinition(scriptedMovie(10, {}), L"main");
    definition.closeOnEscape = true;
    Form& main = makeForm(0, definition);
    definition.name = L"second";
    Form& second = makeForm(1, definition);
    ASSERT_TRUE(second.isVisible());
    // The loop covers both targets. The form is shown again first so each pass starts visible;
    // Escape then hides it while it stays registered and the main form stays up.
    for (HWND target : {second.playerWindow(), second.window()}) {
        second.show();
        SendMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_FALSE(second.isVisible());
        EXPECT_NE(second.window(), nullptr) << "hidden, not closed";
        EXPECT_EQ(app.registry().findFormById(1), &second);
        EXPECT_FALSE(main.quitRequested()) << "the program goes on";
        EXPECT_TRUE(main.isVisible());
    }
}

// Edge hits are delivered before the move, in left, right, top, bottom order. Each comes as a
// legacy variable with 0 and 1, and a record with status true.
TEST_F(FormEventsTest, EdgeHitsComeBeforeTheMoveInLeftRightTopBottomOrder) {
    Form& form = makeEventForm(1);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    // In the beyond-every-edge case, the window reaches 5 pixels past the work area on each side,
    // so all four hits come first.
    struct Case {
        const char* what;
        RECT to; // left, top, width, height
        std::vector<const wchar_t*> hits;
    } cases[] = {
        {"top-left corner", {work.left, work.top, 300, 200}, {L"LeftHit", L"TopHit"}},
        {"bottom-right corner",
         {work.right - 300, work.bottom - 200, 300, 200},
         {L"RightHit", L"BottomHit"}},
        {"beyond every edge",
         {work.left - 5, work.top - 5, workWidth + 10, workHeight + 10},
         {L"LeftHit", L"RightHit", L"TopHit", L"BottomHit"}},
        {"inside", {work.left + 50, work.top + 40, 300, 200}, {}},
    };
    for (const Case& c : cases) {
        transcript.clear();
        SetWindowPos(form.window(), nullptr, c.to.left, c.to.top, c.to.right, c.to.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        pump();
        std::vector<std::wstring> expected;
        for (const wchar_t* hit : c.hits) {
            expected.push_back(var({std::wstring(L"on") + hit, L"0", L"1"}));
            expected.push_back(record(hit, L"status<{p}>true"));
        }
        // Then the move itself.
        expected.push_back(var({L"onFormReposition", L"panel", std::to_wstring(c.to.left),
                                std::to_wstring(c.to.top)}));
        const auto lines = transcript.deliveries();
        // Only the leading lines are compared; whatever follows the reposition is not checked.
        ASSERT_GE(lines.size(), expected.size()) << c.what;
        EXPECT_EQ(std::vector<std::wstring>(lines.begin(), lines.begin() + expected.size()),
                  expected)
            << c.what;
    }

    // A window resting at an edge reports it again with every change.
    SetWindowPos(form.window(), nullptr, work.left, work.top + 30, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    transcript.clear();
    // With the window already resting at the left edge, a size-only change reports LeftHit again
    // as its first delivery.
    SetWindowPos(form.window(), nullptr, 0, 0, 320, 220,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    const auto lines = transcript.deliveries();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], var({L"onLeftHit", L"0", L"1"}));
}

// setSizeLimits takes the maximum width and height, then the minimum width and height, as strings.
// With 600,500,250,180, the 120 by 100 window grows to 250 by 180 with its top-left unchanged, and
// WM_SIZE is answered 1.
TEST_F(FormEventsTest, SizeLimitsSnapBackAndOnlyTheCorrectedSizeIsReported) {
    Form& form = makeEventForm(1);
    resizeTo(form, 120, 100);
    RECT before{};
    GetWindowRect(form.window(), &before);
    ASSERT_EQ(before.right - before.left, 120);

    // A size notification for a window below its limits moves it back to them
    // and is answered 1; only the notification of the corrected size reports.
    form.setSizeLimits(L"600", L"500", L"250", L"180");
    transcript.clear();
    RECT client{};
    GetClientRect(form.window(), &client);
    EXPECT_EQ(SendMessageW(form.window(), WM_SIZE, SIZE_RESTORED,
                           MAKELPARAM(client.right, client.bottom)),
              1);
    pump();
    RECT after{};
    GetWindowRect(form.window(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, 250);
    EXPECT_EQ(after.bottom - after.top, 180);
    // Only one onFormResize line is delivered, for the corrected size; none is delivered for the
    // too-small size.
    std::vector<std::wstring> resizes;
    for (const auto& line : transcript.deliveries())
        if (line.rfind(L"var onFormResize", 0) == 0)
            resizes.push_back(line);
    EXPECT_EQ(resizes, (std::vector<std::wstring>{
                           legacyFormFields(L"onFormResize", L"panel", form.currentSize())}));

    // Above the maximum.
    resizeTo(form, 200, 200);
    // A 200 by 200 window under a 150 maximum comes back to 150 by 150.
    form.setSizeLimits(L"150", L"150", L"10", L"10");
    SendMessageW(form.window(), WM_SIZE, SIZE_RESTORED, 0);
    pump();
    EXPECT_EQ(form.getWidth(), 150);
    EXPECT_EQ(form.getHeight(), 150);

    MINMAXINFO info{};
    // The same limits are reported to the system as the tracking sizes.
    SendMessageW(form.window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 10);
    EXPECT_EQ(info.ptMinTrackSize.y, 10);
    EXPECT_EQ(info.ptMaxTrackSize.x, 150);
    EXPECT_EQ(info.ptMaxTrackSize.y, 150);
}

TEST_F(FormEventsTest, SystemCommandsCountOnlyExactValues) {
    Form& main = makeEventForm(0, L"main");
    // SC_MINIMIZE + 2 is not counted. The exact value is counted and records form id 0 in
    // app.minimized.
    SendMessageW(main.window(), WM_SYSCOMMAND, SC_MINIMIZE + 2, 0);
    EXPECT_TRUE(app.minimized.empty());
    ShowWindow(main.window(), SW_RESTORE);
    pump();
    SendMessageW(main.window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(app.minimized, std::vector<int>{0});
    ShowWindow(main.window(), SW_RESTORE);
    pump();

    transcript.clear();
    const events::FormSize before = main.currentSize();
    // The first delivery carries the size from before the command, which shows the movie is told
    // before the command is carried out.
    SendMessageW(main.window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    pump();
    const auto lines = transcript.deliveries();
    ASSERT_GE(lines.size(), 2u);
    // Told before the system carries the command out.
    EXPECT_EQ(lines[0], legacyFormFields(L"onFormMaximize", L"main", before));
    EXPECT_EQ(main.getState(), L"max");
}

TEST_F(FormEventsTest, RestoreCommandTellsTheMovieBeforeItIsCarriedOut) {
    Form& form = makeEventForm(1);
    ShowWindow(form.window(), SW_MAXIMIZE);
    pump();
    transcript.clear();
    const events::FormSize maximized = form.currentSize();
    // Restore is reported with the maximized size, and the state then becomes nor.
    SendMessageW(form.window(), WM_SYSCOMMAND, SC_RESTORE, 0);
    pump();
    const auto lines = transcript.deliveries();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], legacyFormFields(L"onFormRestore", L"panel", maximized));
    EXPECT_EQ(lines[1], record(L"FormRestore", formFields(L"panel", maximized)));
    EXPECT_EQ(form.getState(), L"nor");
}

TEST_F(FormEventsTest, CallbackModeSendsLegacyCallsAsXmlAndRecordsByVariable) {
    // The movie exposes LYRAS3EVENTCALLBACK and calls flash9ready with its id, which after one
    // step puts the form into callback mode.
    Form& form =
        makeForm(1, formDefinition(scriptedMovie(
                        10, {ScriptAction::expose(1, "LYRAS3EVENTCALLBACK", "<undefined/>"),
                             ScriptAction::call(1, "lyr.flash9ready", {"000001", ""})})));
    ASSERT_TRUE(created);
    step(form);
    EXPECT_TRUE(form.callbackMode);
    transcript.clear();
    resizeTo(form, 380, 260);
    const events::FormSize s = form.currentSize();
    // Legacy events then go out as an XML invoke of that callback with one string. The string
    // holds the event name, form name, client width, client height, width and height, joined by
    // the separator text. Records still go out as before.
    const auto xml = [](const std::wstring& joined) {
        return L"xml <invoke name=\"LYRAS3EVENTCALLBACK\"><arguments><string>" + joined +
               L"</string></arguments></invoke>";
    };
    const std::wstring sizes = std::to_wstring(s.clientWidth) + L"!}}v{}!" +
                               std::to_wstring(s.clientHeight) + L"!}}v{}!" +
                               std::to_wstring(s.width) + L"!}}v{}!" + std::to_wstring(s.height);
    EXPECT_EQ(transcript.deliveries(), (std::vector<std::wstring>{
                                           xml(L"onFormRestore!}}v{}!panel!}}v{}!" + sizes),
                                           record(L"FormRestore", formFields(L"panel", s)),
                                           xml(L"onFormResize!}}v{}!panel!}}v{}!" + sizes),
                                           record(L"FormResize", formFields(L"panel", s)),
                                       }));
}

TEST_F(FormEventsTest, TrayCallbackAndBalloonClick) {
    Form& main = makeEventForm(0, L"main");
    Form& other = makeEventForm(1, L"other");
    app.balloonTag_ = L"onBalloonClicked";

    // WM_USER + 1 sent to the main form is passed on as the pair (wParam, lParam). The same
    // message sent to another form is not passed on, and neither reaches the movie.
    SendMessageW(main.window(), WM_USER + 1, 1, WM_RBUTTONDOWN);
    SendMessageW(other.window(), WM_USER + 1, 1, WM_LBUTTONDBLCLK);
    ASSERT_EQ(app.trayNotifications.size(), 1u) << "only the main form passes tray messages on";
    EXPECT_EQ(app.trayNotifications[0].first, 1u);
    EXPECT_EQ(app.trayNotifications[0].second, WM_RBUTTONDOWN);
    EXPECT_TRUE(transcript.deliveries().empty());

    // A balloon click on any form, here the other one, delivers a variable named by balloonTag_
    // with an empty value.
    SendMessageW(other.window(), WM_USER + 1, 1, NIN_BALLOONUSERCLICK);
    EXPECT_EQ(transcript.deliveries(),
              (std::vector<std::wstring>{var({L"onBalloonClicked", L""})}));
}

// A dropped file set as the shell hands it over: DROPFILES with wide paths,
// each ended by a zero, the list ended by another.
HDROP shellDrop(const std::vector<std::wstring>& files) {
    // Each path is followed by one zero and the whole list by another, so the buffer ends in two
    // zeros.
    std::wstring list;
    for (const auto& f : files)
        list.append(f).push_back(L'\0');
    list.push_back(L'\0');
    const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable, zeroed memory. pFiles is the byte offset of the list, right after the
    // header, and fWide marks the paths as wide.
    HGLOBAL drop = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
           list.size() * sizeof(wchar_t));
    GlobalUnlock(drop);
    return static_cast<HDROP>(drop);
}

TEST_F(FormEventsTest, FileDropSendsThePathsInOrder) {
    Form& form = makeEventForm(1);
    form.enableFileDrop();
    // The legacy variable joins the paths with |, and the record lists them as an array of quoted
    // strings with backslashes doubled.
    SendMessageW(form.window(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(shellDrop({L"C:\\data\\one.txt", L"D:\\two words.bin"})),
                 0);
    EXPECT_EQ(
        transcript.deliveries(),
        (std::vector<std::wstring>{
            var({L"onDragDrop", L"C:\\data\\one.txt|D:\\two words.bin"}),
            record(L"DragDrop", L"files<{p}>[\"C:\\\\data\\\\one.txt\",\"D:\\\\two words.bin\"]"),
        }));

    // Posted, as the shell does at the end of a drag: three files, one event.
    transcript.clear();
    // Posted and then pumped; the three paths keep the order they were given in and are not
    // sorted.
    PostMessageW(
        form.window(), WM_DROPFILES,
        reinterpret_cast<WPARAM>(shellDrop({L"Z:\\b.txt", L"Z:\\a.txt", L"Z:\\c d\\e.png"})), 0);
    pump();
    EXPECT_EQ(transcript.deliveries(),
              (std::vector<std::wstring>{
                  var({L"onDragDrop", L"Z:\\b.txt|Z:\\a.txt|Z:\\c d\\e.png"}),
                  record(L"DragDrop",
                         L"files<{p}>[\"Z:\\\\b.txt\",\"Z:\\\\a.txt\",\"Z:\\\\c d\\\\e.png\"]"),
              }));
}

TEST_F(FormEventsTest, MaximizeMinimizeRestoreOperationsTellTheMovie) {
    Form& form = makeEventForm(2);
    struct Case {
        // A pointer to a Form member that takes no arguments, so one loop can drive all four
        // operations.
        void (Form::*operation)();
        const wchar_t* legacy;
        const wchar_t* state;
    } cases[] = {
        {&Form::maximize, L"onFormMaximize", L"max"},
        {&Form::restore, L"onFormRestore", L"nor"},
        {&Form::minimize, L"onFormMinimize", L"min"},
        {&Form::restore, L"onFormRestore", L"nor"},
    };
    // Each operation sets the state, and its own legacy event is second to last, after what the
    // system reported. The size compared is read after the pump.
    for (const Case& c : cases) {
        transcript.clear();
        (form.*c.operation)();
        pump();
        EXPECT_EQ(form.getState(), c.state);
        // The operation's own event comes last, after what the system reported.
        const auto lines = transcript.deliveries();
        ASSERT_GE(lines.size(), 2u);
        const events::FormSize size = form.currentSize();
        EXPECT_EQ(lines[lines.size() - 2], legacyFormFields(c.legacy, L"panel", size)) << c.legacy;
    }
}

} // namespace
} // namespace lyr::forms::test
