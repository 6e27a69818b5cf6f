// The Application module's commands against the fake application: what each
// answers and what it asks of the application, the calling form and the main
// form. Their effects in a real projector are checked end to end in
// ApplicationModuleTest.cpp.
#include "tests/modules/ModuleCommandsFixture.h"

#include "common/SystemHelper.h"

#include <gtest/gtest.h>

namespace lyr::test {
namespace {

constexpr wchar_t kApplication[] = L"lyr.Application.";

// Each command is called by its full name, the module's prefix joined to the method:
// application(L"exit") gives L"lyr.Application.exit".
std::wstring application(const wchar_t* command) {
    return kApplication + std::wstring(command);
}

using ApplicationCommands = ModuleCommands;

TEST_F(ApplicationCommands, CreateFormHandsOverTheRequestAndAnswersItsOutcome) {
    start();
    // The text arguments show how numbers are read: " 10" with a leading space gives 10, "20px"
    // gives its leading 20, "-5" keeps its sign and "abc" gives 0. The negative width is passed on
    // as it is.
    EXPECT_EQ(call(application(L"createForm"),
                   {L"about", L"Tool", L"C:\\movies\\about.swf", L" 10", L"20px", L"-5", L"abc"}),
              L"true");
    // One call records one request, so formRequests counts only what reached the application.
    ASSERT_EQ(app.formRequests.size(), 1u);
    const modules::FormRequest& request = app.formRequests[0];
    EXPECT_EQ(request.name, L"about");
    EXPECT_EQ(request.style, L"Tool");
    EXPECT_EQ(request.moviePath, L"C:\\movies\\about.swf");
    EXPECT_EQ(request.x, 10);
    EXPECT_EQ(request.y, 20);
    EXPECT_EQ(request.width, -5);
    EXPECT_EQ(request.height, 0);

    // A failing creation still records its request, so the count reaches 2, and the command
    // answers "false" with the application's outcome.
    app.createFormSucceeds = false;
    EXPECT_EQ(call(application(L"createForm"), {L"b", L"", L"", L"0", L"0", L"1", L"1"}), L"false");
    EXPECT_EQ(app.formRequests.size(), 2u);
    // Six arguments: nothing is asked for.
    EXPECT_EQ(call(application(L"createForm"), {L"c", L"", L"", L"0", L"0", L"1"}), L"false");
    // The count is still 2: with one argument short, the request never reaches the application.
    EXPECT_EQ(app.formRequests.size(), 2u);
}

// Ids from 0 up to and including the next id; names are split at "|" and
// their quotes written "@q@".
TEST_F(ApplicationCommands, GetFormNamesListsTheRegisteredFormsUpToTheNextId) {
    start();
    // "a|b" at id 1 is listed as two names, and the quotes at id 4 become @q@. Id 5 lies past the
    // end of the scan. "about" between them is the calling form, so the names come out in id
    // order.
    RecordingForm piped(1, L"a|b"), quoted(4, L"say \"hi\""), beyond(5, L"later");
    app.registry().addForm(1, &piped);
    app.registry().addForm(4, &quoted);
    app.registry().addForm(5, &beyond);
    EXPECT_EQ(call(application(L"getFormNames")),
              L"[\"main\",\"a\",\"b\",\"about\",\"say @q@hi@q@\"]");

    // A second application with nextId 0 and no form registered: the scan covers id 0 alone, finds
    // nothing there and answers an empty array. The calling form is not listed just because it
    // makes the call.
    RecordingForm unnamed(0);
    FakeModulesApp bare;
    bare.nextId = 0;
    modules::BuiltInModules alone;
    ASSERT_TRUE(alone.registerAll(bare, payload::kStartNormal));
    ModuleMethod* names =
        bare.registry().findModule(L"lyr.Application")->findMethod(L"getFormNames");
    EXPECT_STREQ(names->invoke(&unnamed, {}), L"[]");
}

// Each command's calls, on the application, the calling form (id 3) and the
// main form, with its answer.
TEST_F(ApplicationCommands, EachCommandAsksTheRightPartOfTheApplication) {
    struct Case {
        const wchar_t* command;
        ArgumentList arguments;
        Calls app, caller, main;
    };
    // An empty list means that party must get no call. Only "true" sets minimise-to-tray; any
    // other text clears it. A non-number exit code becomes 0. deleteForm goes by name to the
    // form's id (about is id 3) and asks nothing for "main", for an unknown name or for no name.
    // The last three commands answer and ask nothing.
    const Case cases[] = {
        {L"maximize", {}, {}, {L"maximize"}, {}},
        {L"minimize", {}, {L"minimizeApplication 3"}, {}, {}},
        {L"minimizeToTray", {L"true"}, {L"setMinimizeToTray true"}, {}, {}},
        {L"minimizeToTray", {L"yes"}, {L"setMinimizeToTray false"}, {}, {}},
        {L"restore", {}, {L"restoreAllForms"}, {}, {}},
        {L"shake", {L"4"}, {}, {}, {L"shake 4"}},
        {L"enableExitHandler", {}, {}, {L"enableExitHandler"}, {}},
        {L"exitWithModalResult", {L"done"}, {L"setModalResult done"}, {L"hide"}, {}},
        {L"settitle", {L"Atlas"}, {L"setTitle Atlas"}, {}, {}},
        {L"exitWithCode", {L"abc"}, {L"setExitCode 0"}, {}, {}},
        {L"exitWithCode", {L"-7"}, {L"setExitCode -7"}, {}, {}},
        {L"deleteForm", {L"about"}, {L"deleteForm 3"}, {}, {}},
        {L"deleteForm", {L"main"}, {}, {}, {}},
        {L"deleteForm", {L"nobody"}, {}, {}, {}},
        {L"deleteForm", {}, {}, {}, {}},
        {L"doEvents", {}, {}, {}, {}},
        {L"showTips", {}, {}, {}, {}},
        {L"textAreaEnhance", {}, {}, {}, {}},
    };
    start();
    for (const Case& c : cases) {
        // SCOPED_TRACE takes narrow text. The command names are ASCII, so each wide character is
        // narrowed as it stands.
        SCOPED_TRACE(testing::Message() << std::string(c.command, c.command + wcslen(c.command)));
        // Resets all three recorders, so each row is compared only with its own calls.
        clearCalls();
        EXPECT_EQ(call(application(c.command), c.arguments), L"");
        EXPECT_EQ(app.calls, c.app);
        EXPECT_EQ(caller.calls, c.caller);
        EXPECT_EQ(main.calls, c.main);
    }
}

TEST_F(ApplicationCommands, ProtectedValuesComeFromTheProject) {
    start();
    // Names are matched with case, so "Key" misses. A missing name, or no name at all, answers
    // "lyr_notfound" in quotes, the same form a found value takes.
    app.secureValues[L"key"] = L"s3cret";
    app.globalVariables[L"level"] = L"7";
    EXPECT_EQ(call(application(L"getSecureVar"), {L"key"}), L"\"s3cret\"");
    EXPECT_EQ(call(application(L"getSecureVar"), {L"Key"}), L"\"lyr_notfound\"");
    EXPECT_EQ(call(application(L"getGlobalVar"), {L"level"}), L"\"7\"");
    EXPECT_EQ(call(application(L"getGlobalVar"), {}), L"\"lyr_notfound\"");
}

// Only "ask" with a question asks; Cancel keeps the application.
TEST_F(ApplicationCommands, ExitAsksOnlyWhenGivenAQuestion) {
    // The call expected from the fake: messageBox with the question, the caption and the
    // information icon or-ed with OK/Cancel.
    const std::wstring box =
        L"messageBox Quit? | Information | " +
        std::to_wstring(MessageBoxType::IconInformation | MessageBoxType::OkCancel);
    struct Case {
        ArgumentList arguments;
        int answer;
        Calls calls;
    };
    // No question means no box: no arguments, "ask" alone and "Ask" in capitals all close at once.
    // With "ask" and a question, OK closes after the box and Cancel leaves only the box call.
    const Case cases[] = {
        {{}, MessageBoxAnswer::Ok, {L"closeApplication"}},
        {{L"ask"}, MessageBoxAnswer::Cancel, {L"closeApplication"}},
        {{L"Ask", L"Quit?"}, MessageBoxAnswer::Cancel, {L"closeApplication"}},
        {{L"ask", L"Quit?"}, MessageBoxAnswer::Ok, {box, L"closeApplication"}},
        {{L"ask", L"Quit?"}, MessageBoxAnswer::Cancel, {box}},
    };
    start();
    for (const Case& c : cases) {
        clearCalls();
        // The fake answers every box with this value, so it is set before each call.
        app.messageBoxAnswer = c.answer;
        EXPECT_EQ(call(application(L"exit"), c.arguments), L"");
        EXPECT_EQ(app.calls, c.calls) << c.arguments.size() << " arguments";
    }
}

TEST_F(ApplicationCommands, GetIsMinimizedReadsTheMainFormsState) {
    start();
    // Only the main form's "min" answers true. The calling form is set to "min" each time to show
    // that its state is not read.
    for (const auto& [state, answer] :
         {std::pair{L"min", L"true"}, std::pair{L"max", L"false"}, std::pair{L"nor", L"false"}}) {
        main.state = state;
        caller.state = L"min";
        EXPECT_EQ(call(application(L"getisMinimized")), answer) << state;
    }
    // With no main form the answer is empty, not "false".
    app.main = nullptr;
    EXPECT_EQ(call(application(L"getisMinimized")), L"");
}

TEST_F(ApplicationCommands, ExitWithCodeSendsTheMainWindowAClose) {
    start();
    // Gives the main form a real window, so the close sent to it can be counted.
    giveMainAWindow();
    EXPECT_EQ(call(application(L"exitWithCode"), {L"12"}), L"");
    EXPECT_EQ(app.calls, Calls{L"setExitCode 12"});
    EXPECT_EQ(closeRequests, 1);
    // With no code nothing more is sent: the close count stays at 1.
    EXPECT_EQ(call(application(L"exitWithCode")), L"");
    EXPECT_EQ(closeRequests, 1);
}

TEST_F(ApplicationCommands, BandCommandsMoveTheMainWindow) {
    start();
    HWND window = giveMainAWindow();
    // Reads the topmost bit of the extended style straight from the window.
    const auto topmost = [window] {
        return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    };
    EXPECT_EQ(call(application(L"bringToFront")), L"");
    EXPECT_TRUE(topmost());
    EXPECT_EQ(call(application(L"sendToBack")), L"");
    EXPECT_FALSE(topmost());
}

// In: the main window takes the popup style over its monitor and is
// maximised once; out: restored, with its style and place back.
TEST_F(ApplicationCommands, SwitchFullScreenGoesInOnceAndComesBack) {
    start();
    HWND window = giveMainAWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The windowed style and place, saved to compare with after full screen is left.
    const LONG_PTR windowedStyle = GetWindowLongPtrW(window, GWL_STYLE);
    RECT windowed{};
    GetWindowRect(window, &windowed);

    // "TRUE" is not "true", and "false" while not in full screen has nothing to undo, so neither
    // asks the main form for anything.
    call(application(L"switchFullScreen"), {L"TRUE"});
    call(application(L"switchFullScreen"), {L"false"});
    EXPECT_EQ(main.calls, Calls{});

    call(application(L"switchFullScreen"), {L"true"});
    // The second "true" finds full screen already on and does not maximise again.
    call(application(L"switchFullScreen"), {L"true"});
    EXPECT_EQ(main.calls, Calls{L"maximize"});
    // The window is a popup without a caption, sized to the whole screen.
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    RECT full{};
    GetWindowRect(window, &full);
    EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(full.bottom - full.top, GetSystemMetrics(SM_CYSCREEN));

    // Leaving asks for exactly one restore and puts back the exact style and rectangle.
    call(application(L"switchFullScreen"), {L"false"});
    EXPECT_EQ(main.calls, (Calls{L"maximize", L"restore"}));
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE), windowedStyle);
    RECT back{};
    GetWindowRect(window, &back);
    EXPECT_TRUE(EqualRect(&back, &windowed));
}

// Without a main form the main window's commands leave everything alone;
// the exit code is still recorded and exit still asks the application.
TEST_F(ApplicationCommands, WithoutAMainFormOnlyTheApplicationIsAsked) {
    start();
    // Drops the main form, so the main window's commands have no window to act on.
    app.main = nullptr;
    for (const auto& [command, argument] :
         {std::pair{L"bringToFront", L""}, std::pair{L"sendToBack", L""}, std::pair{L"shake", L"3"},
          std::pair{L"switchFullScreen", L"true"}}) {
        EXPECT_EQ(call(application(command), {argument}), L"") << command;
    }
    EXPECT_EQ(main.calls, Calls{});
    EXPECT_EQ(app.calls, Calls{});
    // The exit code and the close still go to the application, in the order called.
    call(application(L"exitWithCode"), {L"5"});
    call(application(L"exit"));
    EXPECT_EQ(app.calls, (Calls{L"setExitCode 5", L"closeApplication"}));
}

} // namespace
} // namespace lyr::test
