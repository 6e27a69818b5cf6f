#include "common/win/UniqueHandle.h"
#include "flashhost/standin/InvokeRequest.h"
#include "flashhost/standin/StandInPlayer.h"
#include "tests/flashhost/PlayerFixture.h"
#include "tests/support/StandInKit.h"
#include "tools/swf/ScriptedMovie.h"

#include <gtest/gtest.h>

namespace lyr::flash {
namespace {

using swf::MovieScript;
using swf::ScriptAction;
using test::answerFlashCall;
using test::pumpPending;
using test::pumpUntil;
using test::TestParent;
using test::TranscriptFile;
using test::utf8;

// The span views the string's own bytes without copying, so it is valid only while the string
// lives. Passing a temporary from movieWith works because the temporary lasts until the enclosing
// call returns.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Every test movie has the same compressed version 10 header, a 550 by 400 stage and a 336699
// background, which is why the transcript's movie line reads CWS, 10, 550x400 and #336699. Only
// the frame rate and frame count vary.
std::string movieWith(const MovieScript& script, double fps = 30, std::uint16_t frames = 1) {
    return swf::writeScriptedMovie(
        {.header =
             {.version = 10, .width = 550, .height = 400, .frameRate = fps, .compressed = true},
         .background = {0x33, 0x66, 0x99},
         .frames = frames},
        script);
}

class StandInPlayerTest : public ::testing::Test {
  protected:
    // Without a kit no players can be created, so a failed assertion here stops each test before
    // its body runs.
    void SetUp() override { ASSERT_TRUE(kit); }
    // A child player takes the whole client area of the parent. A transparent one gets a fixed
    // rectangle from (100, 100) to (400, 300), so its create record reads 300x200.
    std::unique_ptr<FlashHost> makePlayer(bool transparent = false) {
        RECT rect = parent.client();
        if (transparent)
            rect = {100, 100, 400, 300};
        return kit->createPlayer({.parent = parent.hwnd, .rect = rect, .transparent = transparent});
    }

    // The kit's trial player at its start writes before the transcript is named.
    std::unique_ptr<FlashKit> kit = test::standInKit();
    TranscriptFile transcript; // before the players, which read it when made
    // Records what players send it (ready notices, invoke requests with their caller windows, fs
    // commands and close requests) and runs onCall for each call.
    TestParent parent;
};

TEST_F(StandInPlayerTest, WindowsOfBothKinds) {
    auto child = makePlayer();
    ASSERT_TRUE(child);
    HWND w = child->window();
    EXPECT_EQ(GetParent(w), parent.hwnd);
    LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    // Both the usual child styles and the low style bit must be set.
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 1),
              WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 1);
    RECT r{};
    GetClientRect(w, &r);
    // Matching the parent's client width and height shows the child was sized to the whole rect
    // that makePlayer passed.
    EXPECT_EQ(r.right, parent.client().right);
    EXPECT_EQ(r.bottom, parent.client().bottom);

    auto popup = makePlayer(true);
    ASSERT_TRUE(popup);
    HWND p = popup->window();
    // The popup kind is owned by the parent window rather than being its child.
    EXPECT_EQ(GetWindow(p, GW_OWNER), parent.hwnd);
    EXPECT_TRUE(GetWindowLongPtrW(p, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(GetWindowLongPtrW(p, GWL_STYLE) & (WS_POPUP | WS_CHILD | 1), WS_POPUP | 1);
    EXPECT_EQ(popup->setHostAlpha(128), S_OK);
    EXPECT_EQ(playerHostAlpha(p), 128);
    // Host alpha is kept per window: setting it on the popup leaves the child at the full 255.
    EXPECT_EQ(playerHostAlpha(w), 255);

    auto events = transcript.events();
    ASSERT_EQ(events.size(), 2u);
    // Style bit 1 starts both kinds in the transparent window mode.
    EXPECT_EQ(events[0], "create\t" + std::to_string(parent.client().right) + "x" +
                             std::to_string(parent.client().bottom) + "\tchild\ttransparent");
    EXPECT_EQ(events[1], "create\t300x200\twindowless\ttransparent");
    EXPECT_EQ(standInState(w)->wmode, L"transparent");
    // The raw lines of the two create records must begin differently, so the leading field of a
    // line tells the players apart.
    EXPECT_NE(transcript.lines()[0].substr(0, 2), transcript.lines()[1].substr(0, 2));

    HWND raw = child->window();
    child.reset();
    // Resetting the host destroys its window at once, and the transcript ends with a destroy
    // record.
    EXPECT_FALSE(IsWindow(raw));
    EXPECT_EQ(transcript.events().back(), "destroy");
}

TEST_F(StandInPlayerTest, ScriptedCallsReachTheParentAndTheirAnswersTheTranscript) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    // With autoplay off, frames advance only when the test calls standInStep, so each step's
    // effects can be checked in turn.
    standInAutoPlay(player->window(), false);
    // Each {formid} placeholder in the arguments is replaced by the script's form id, here 000000,
    // as the expected requests below show. Frame 2 holds two calls, and the parent leaves the
    // second of them unanswered.
    MovieScript script{"000000",
                       {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}),
                        ScriptAction::call(2, "lyr.Application.setTitle",
                                           {"{formid}", "<{pell}>\"Tom & Jerry's <b>\""}),
                        ScriptAction::call(2, "lyr.unanswered", {"{formid}", ""})}};
    int n = 0;
    // Answers are numbered in the order they are given, so the first call gets answer 1 and
    // setTitle gets answer 2. lyr.unanswered is skipped so that the player records noanswer.
    parent.onCall = [&](const FlashCallNotify& call) {
        if (invokeRequestName(call.request) != L"lyr.unanswered") {
            EXPECT_EQ(
                answerFlashCall(call, L"<string>answer " + std::to_wstring(++n) + L"</string>"),
                S_OK);
        }
    };
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith(script))), S_OK);
    EXPECT_EQ(parent.readyNotices, 1);
    EXPECT_TRUE(parent.requests.empty()); // nothing before the first frame

    // Frame 1 holds a single call, so one step sends exactly one request, and it comes from the
    // player's own window.
    EXPECT_TRUE(standInStep(player->window()));
    ASSERT_EQ(parent.requests.size(), 1u);
    EXPECT_EQ(parent.callers[0], player->window());
    const std::wstring first = L"<invoke name=\"lyr.hasEI\" returntype=\"xml\"><arguments>"
                               L"<string>000000</string><string></string></arguments></invoke>";
    EXPECT_EQ(parent.requests[0], first);

    EXPECT_TRUE(standInStep(player->window()));
    // Frame 2 runs both of its calls in one step, bringing the total to three requests.
    ASSERT_EQ(parent.requests.size(), 3u);
    // The argument's angle brackets, quotes, ampersand and apostrophe are each written as XML
    // entities inside the string element.
    const std::wstring second =
        L"<invoke name=\"lyr.Application.setTitle\" returntype=\"xml\"><arguments>"
        L"<string>000000</string><string>&lt;{pell}&gt;&quot;Tom &amp; Jerry&apos;s "
        L"&lt;b&gt;&quot;</string></arguments></invoke>";
    EXPECT_EQ(parent.requests[1], second);

    const PlayerState* state = standInState(player->window());
    ASSERT_NE(state, nullptr);
    // Only answered calls leave an entry, so the unanswered third call adds nothing. No script
    // actions remain after frame 2.
    EXPECT_EQ(state->answers, (std::vector<std::wstring>{L"<string>answer 1</string>",
                                                         L"<string>answer 2</string>"}));
    EXPECT_EQ(state->actionsPending, 0u);

    // The script line carries the action count, 3, and the form id. Each call record is followed
    // by either its answer or noanswer, and scriptdone comes after the last action.
    const std::vector<std::string> expected = {
        "movie\tmemory\tCWS\t10\t550x400\t30\t1\t#336699",
        "script\t3\t000000",
        "frame\t1",
        "call\t" + utf8(first),
        "answer\t<string>answer 1</string>",
        "frame\t2",
        "call\t" + utf8(second),
        "answer\t<string>answer 2</string>",
        "call\t" + utf8(parent.requests[2]),
        "noanswer",
        "scriptdone",
    };
    auto events = transcript.events();
    // The first event is the player's create record, so the comparison starts at index 1 and
    // allows later events after the expected ones.
    ASSERT_GE(events.size(), expected.size() + 1);
    EXPECT_EQ(
        std::vector<std::string>(events.begin() + 1, events.begin() + 1 + long(expected.size())),
        expected);
}

// A transparent player is a popup: its calls go to the window that owns it.
TEST_F(StandInPlayerTest, CallsOfBothKindsReachTheFormAndTakeItsAnswer) {
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent" : "child");
        // The parent lives across both rounds, so its recorded requests and callers are cleared
        // before each new player.
        parent.requests.clear();
        parent.callers.clear();
        auto player = makePlayer(transparent);
        ASSERT_TRUE(player);
        standInAutoPlay(player->window(), false);
        parent.onCall = [&](const FlashCallNotify& call) {
            EXPECT_EQ(answerFlashCall(call, L"<string>ok</string>"), S_OK);
        };
        MovieScript script{"000004", {ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""})}};
        ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith(script))), S_OK);
        EXPECT_TRUE(standInStep(player->window()));
        ASSERT_EQ(parent.callers.size(), 1u);
        // Even for the popup, the caller recorded is the player's own window.
        EXPECT_EQ(parent.callers[0], player->window());
        EXPECT_EQ(invokeRequestName(parent.requests[0]), L"lyr.hasEI");
        EXPECT_EQ(standInState(player->window())->answers,
                  std::vector<std::wstring>{L"<string>ok</string>"});
    }
}

TEST_F(StandInPlayerTest, FrameClockPlaysTheScriptAndCloseAsksTheForm) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    parent.onCall = [](const FlashCallNotify& call) {
        answerFlashCall(call, L"<string>ok</string>");
    };
    MovieScript script{"000001",
                       {ScriptAction::call(1, "first", {"{formid}"}),
                        ScriptAction::call(3, "third", {}),
                        ScriptAction::fsCommand(3, "ignored", "x"), ScriptAction::close(4)}};
    // Autoplay stays on here. At 60 frames a second the clock runs the script's frames 1 to 4 even
    // though the movie has only 2 frames, and pumping stops once the close action at frame 4
    // reaches the parent.
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith(script, 60, 2))), S_OK);
    EXPECT_TRUE(pumpUntil([&] { return parent.closeRequests > 0; }));
    // Only the two calls count as requests. The fs command arrives separately, with its command
    // and argument.
    EXPECT_EQ(parent.requests.size(), 2u);
    EXPECT_EQ(parent.fsCommands,
              (std::vector<std::pair<std::wstring, std::wstring>>{{L"ignored", L"x"}}));
    EXPECT_TRUE(transcript.has("close"));
    EXPECT_TRUE(transcript.has("scriptdone"));
    EXPECT_LT(transcript.indexOf("frame\t3"), transcript.indexOf("frame\t4"));
}

// A movie's first frame shows as soon as the movie is loaded; the clock
// (here one frame a second) paces the frames after it. A harness that named
// an event is told of that frame.
TEST_F(StandInPlayerTest, FirstFrameShowsWithoutWaitingForTheClock) {
    const wchar_t* eventName = L"lyr-standin-test-first-frame";
    // The event is manual-reset and starts unsignalled, so a later zero-timeout wait shows whether
    // the player has signalled it at any point.
    win::UniqueHandle frameEvent(CreateEventW(nullptr, TRUE, FALSE, eventName));
    ASSERT_TRUE(frameEvent);
    SetEnvironmentVariableW(L"LYR_PLAYER_FRAME_EVENT", eventName); // read when a player is made
    auto player = makePlayer();
    // Cleared straight after creation so that later players in the process do not signal this
    // event.
    SetEnvironmentVariableW(L"LYR_PLAYER_FRAME_EVENT", nullptr);
    ASSERT_TRUE(player);
    MovieScript script{"000001",
                       {ScriptAction::call(1, "first", {}), ScriptAction::call(2, "second", {})}};
    // At one frame a second with two frames, frame 2 is a second away, so one round of pumping can
    // show only frame 1.
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith(script, 1, 2))), S_OK);
    EXPECT_FALSE(transcript.has("frame\t1")); // not inside the load itself
    EXPECT_EQ(WaitForSingleObject(frameEvent.get(), 0), WAIT_TIMEOUT);
    // Dispatching the pending messages is enough to run the first frame and signal the event,
    // without waiting for the clock.
    pumpPending();
    EXPECT_TRUE(transcript.has("frame\t1"));
    EXPECT_FALSE(transcript.has("frame\t2"));
    EXPECT_EQ(parent.requests.size(), 1u);
    EXPECT_EQ(WaitForSingleObject(frameEvent.get(), 0), WAIT_OBJECT_0);
}

TEST_F(StandInPlayerTest, KeepsWhatTheHostTellsIt) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    std::wstring value;
    // The version variable answers even before any movie is loaded.
    EXPECT_EQ(player->getVariable(L"$version", value), S_OK);
    EXPECT_EQ(value, L"WIN 8,5,0,0");
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith({}))), S_OK);
    EXPECT_EQ(player->setVariable(L"lyr.__callFunction", L"onFormResize!}}v{}!640!}}v{}!480"),
              S_OK);
    EXPECT_EQ(player->getVariable(L"lyr.__callFunction", value), S_OK);
    EXPECT_EQ(value, L"onFormResize!}}v{}!640!}}v{}!480");
    // An unknown name fails with E_FAIL, empties the output string instead of leaving its old
    // contents, and is logged as unset.
    EXPECT_EQ(player->getVariable(L"never.set", value), E_FAIL);
    EXPECT_EQ(value, L"");
    EXPECT_EQ(player->setScale(L"NoScale"), S_OK);
    // Mode 2 is stored as ExactFit. Mode 9 is outside the accepted modes and is refused with
    // E_INVALIDARG.
    EXPECT_EQ(player->setScaleMode(2), S_OK);
    EXPECT_EQ(player->setScaleMode(9), E_INVALIDARG);
    // The transcript records these combined flags as align 5.
    EXPECT_EQ(player->setAlignMode(kAlignLeft | kAlignTop), S_OK);
    EXPECT_EQ(player->setBackgroundColor(0x123456), S_OK);
    // Setting the colour by string after the numeric call replaces backgroundColor with 0xABCDEF.
    // The transcript still shows the earlier #123456 call.
    EXPECT_EQ(player->setBGColor(L"#ABCDEF"), S_OK);
    EXPECT_EQ(player->setBase(L"C:\\projects\\demo"), S_OK);
    EXPECT_EQ(player->setWMode(L"opaque"), S_OK);
    EXPECT_EQ(player->setFlashVars(L"a=1&b=%20"), S_OK);
    EXPECT_EQ(player->setRightButtonPassThrough(true), S_OK);
    EXPECT_EQ(player->setHostAlpha(128), S_OK);
    EXPECT_EQ(player->gotoFrame(0), S_OK);
    EXPECT_EQ(player->tGotoLabel(L"/", L"start"), S_OK);

    const PlayerState* state = standInState(player->window());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->variables.at(L"lyr.__callFunction"), L"onFormResize!}}v{}!640!}}v{}!480");
    EXPECT_EQ(state->scale, L"NoScale");
    EXPECT_EQ(state->scaleMode, ScaleMode::ExactFit);
    EXPECT_EQ(state->alignMode, kAlignLeft | kAlignTop);
    EXPECT_EQ(state->backgroundColor, 0xABCDEF);
    EXPECT_EQ(state->bgColor, L"#ABCDEF");
    EXPECT_EQ(state->base, L"C:\\projects\\demo");
    EXPECT_EQ(state->wmode, L"opaque");
    EXPECT_EQ(state->flashVars, L"a=1&b=%20");
    EXPECT_TRUE(playerPassesRightButton(player->window()));
    EXPECT_EQ(playerHostAlpha(player->window()), 128);
    EXPECT_EQ(state->labelTarget, L"/");
    EXPECT_EQ(state->label, L"start");

    // Each backslash in the base path appears doubled in the transcript, because transcript lines
    // escape backslashes.
    for (const char* event :
         {"setvariable\tlyr.__callFunction\tonFormResize!}}v{}!640!}}v{}!480",
          "getvariable\tlyr.__callFunction\tonFormResize!}}v{}!640!}}v{}!480",
          "getvariable\tnever.set\tunset", "scale\tNoScale", "scalemode\t2", "align\t5",
          "backgroundcolor\t#123456", "bgcolor\t#ABCDEF", "base\tC:\\\\projects\\\\demo",
          "wmode\topaque", "flashvars\ta=1&b=%20", "gotoframe\t0", "gotolabel\t/\tstart"})
        EXPECT_TRUE(transcript.has(event)) << event;
}

TEST_F(StandInPlayerTest, CallFunctionReachesCallbacksTheMovieExposed) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    standInAutoPlay(player->window(), false);
    // The exposed callback becomes available only when frame 1 runs, and its fixed return value is
    // <undefined/>.
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith(
                  {"", {ScriptAction::expose(1, "LYRAS3EVENTCALLBACK", "<undefined/>")}}))),
              S_OK);
    std::wstring request = buildInvokeRequest(L"LYRAS3EVENTCALLBACK", {L"FormResize{}..."});
    std::wstring response = L"stale";
    // Before the step the callback is not yet exposed, so the call fails and the stale response is
    // cleared.
    EXPECT_EQ(player->callFunction(request, response), E_FAIL);
    EXPECT_EQ(response, L"");
    standInStep(player->window());
    EXPECT_EQ(player->callFunction(request, response), S_OK);
    EXPECT_EQ(response, L"<undefined/>");
    EXPECT_TRUE(transcript.has("callfunction\t" + utf8(request) + "\t<undefined/>"));
    // Both the success and the earlier failure are logged, the failure with fail in place of a
    // result.
    EXPECT_TRUE(transcript.has("callfunction\t" + utf8(request) + "\tfail"));
}

TEST_F(StandInPlayerTest, ReturnValueOutsideACallIsRefused) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    // A return value is accepted only while a call from the movie is being answered. Outside one
    // it is refused and logged as outside-call.
    EXPECT_EQ(player->setReturnValue(L"<string>late</string>"), E_FAIL);
    EXPECT_TRUE(transcript.has("returnvalue\t<string>late</string>\toutside-call"));
}

// The parent may tear the player down while the player waits for its answer.
TEST_F(StandInPlayerTest, ParentDestroyingThePlayerDuringACall) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    standInAutoPlay(player->window(), false);
    HWND window = player->window();
    // The handler answers first and then destroys the player from inside the notification the
    // player is still waiting on.
    parent.onCall = [&](const FlashCallNotify& call) {
        answerFlashCall(call, L"<string>bye</string>");
        player.reset();
    };
    ASSERT_EQ(
        player->loadMovieFromMemory(bytesOf(movieWith(
            {"", {ScriptAction::call(1, "first", {}), ScriptAction::call(1, "second", {})}}))),
        S_OK);
    // The step still reports that a frame ran, although the window is gone by the time it returns.
    EXPECT_TRUE(standInStep(window));
    EXPECT_FALSE(IsWindow(window));
    // The second call of frame 1 is never sent, because the player was destroyed during the first.
    EXPECT_EQ(parent.requests.size(), 1u);
    // Stepping a destroyed window does nothing and returns false.
    EXPECT_FALSE(standInStep(window));
    auto events = transcript.events();
    long destroyed = transcript.indexOf("destroy");
    ASSERT_GE(destroyed, 0);
    // The destroy record comes before the answer, so the answer is logged only after the teardown
    // inside the handler. The abandoned second call means scriptdone never appears.
    EXPECT_LT(destroyed, transcript.indexOf("answer\t<string>bye</string>"));
    EXPECT_FALSE(transcript.has("scriptdone"));
}

TEST_F(StandInPlayerTest, QuitEndsTheMessageLoopWithItsCode) {
    auto player = makePlayer();
    ASSERT_TRUE(player);
    // The running frame clock reaches the quit action at frame 2, which posts WM_QUIT with exit
    // code 42.
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith({"", {ScriptAction::quit(2, 42)}}))),
              S_OK);
    int code = -1;
    bool quit = false;
    // The predicate drains the queue itself so it can catch WM_QUIT, whose wParam carries the
    // code.
    pumpUntil([&] {
        MSG msg;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                code = int(msg.wParam);
            }
            DispatchMessageW(&msg);
        }
        return quit;
    });
    EXPECT_TRUE(quit);
    EXPECT_EQ(code, 42);
    EXPECT_TRUE(transcript.has("quit\t42"));
}

// The placeholder fills the player with the background colour and outlines
// the stage where the scale mode puts it.
TEST_F(StandInPlayerTest, PlaceholderShowsBackgroundAndStage) {
    // The parent is shown so that the player actually paints and GetPixel reads what it drew.
    ShowWindow(parent.hwnd, SW_SHOW);
    auto player = makePlayer();
    ASSERT_TRUE(player);
    standInAutoPlay(player->window(), false);
    ASSERT_EQ(player->loadMovieFromMemory(bytesOf(movieWith({}))), S_OK);
    HWND w = player->window();
    RECT client{};
    GetClientRect(w, &client);
    // The client area must exceed the 550 by 400 stage by some margin, so that NoScale leaves
    // background around the outline.
    ASSERT_GT(client.right, 560);
    ASSERT_GT(client.bottom, 410);

    // Counts the pure white pixels on one row, white being the colour of the stage outline.
    // UpdateWindow first flushes any pending paint so the read sees the latest state.
    auto inkOnRow = [&](int y, int left, int right) {
        UpdateWindow(w);
        HDC dc = GetDC(w);
        int ink = 0;
        for (int x = left; x < right; ++x)
            ink += GetPixel(dc, x, y) == RGB(255, 255, 255);
        ReleaseDC(w, dc);
        return ink;
    };
    auto pixel = [&](int x, int y) {
        UpdateWindow(w);
        HDC dc = GetDC(w);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(w, dc);
        return c;
    };

    player->setScale(L"NoScale");
    pumpPending();
    // NoScale centres the unscaled stage. With a client area 800 wide, for example, the outline's
    // left edge is at (800 - 550) / 2 = 125.
    int left = (client.right - 550) / 2, top = (client.bottom - 400) / 2;
    EXPECT_EQ(pixel(1, 1), RGB(0x33, 0x66, 0x99));
    EXPECT_GT(inkOnRow(top, left, left + 550), 100) << "stage outline";
    // Row 1 lies above a centred stage, so it holds only background and no outline.
    EXPECT_EQ(inkOnRow(1, 0, client.right), 0);

    player->setScale(L"ExactFit");
    pumpPending();
    // ExactFit stretches the stage to the whole client area, so its outline runs along row 0.
    EXPECT_GT(inkOnRow(0, 0, client.right), 100) << "stage fills the player";

    player->setBackgroundColor(0xFFEE00);
    pumpPending();
    // A point near the bottom centre, inside the stretched stage, shows that the new background
    // colour is painted there.
    EXPECT_EQ(pixel(client.right / 2, client.bottom - 5), RGB(0xFF, 0xEE, 0x00));
}

} // namespace
} // namespace lyr::flash
