// The Timer module in packed projectors under Wine: tick counts, one-shot and
// periodic timers, restarts, stops, a closed form, and shutdown with fast
// timers running.
#include "common/text/Utf.h"
#include "tests/support/CommandSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace lyr::test {
namespace {

using swf::ScriptAction;

// The counts of the timer's event records in one player, in order.
std::vector<int> tickCounts(const fs::path& transcript, int player, int timerId) {
    const std::wstring type =
        L"!}}v{}!Timer" + std::to_wstring(timerId) + L"!}}v{}!Application.Timer";
    const std::wstring field = L"count<{p}>";
    std::vector<int> counts;
    for (const std::wstring& value : variablesSet(transcript, player)) {
        if (value.find(type) == std::wstring::npos)
            continue;
        const size_t at = value.rfind(field);
        if (at != std::wstring::npos)
            counts.push_back(std::stoi(value.substr(at + field.size())));
    }
    return counts;
}

// Each tick tells how many firings came before it; a busy moment makes the
// count jump, as firings meanwhile are counted but delivered once.
bool isCounting(const std::vector<int>& counts, size_t from = 0) {
    for (size_t i = from; i < counts.size(); ++i)
        if (counts[i] < (i == from ? 0 : counts[i - 1] + 1))
            return false;
    return true;
}

// Where a timer of the same id started again: its count goes back.
size_t restartOf(const std::vector<int>& counts) {
    size_t at = 1;
    while (at < counts.size() && counts[at] > counts[at - 1])
        ++at;
    return at;
}

std::vector<std::string> call(const std::string& command) {
    return {"{formid}", command};
}

// Runs the session's phases in a projector of one form.
void runSession(CommandSession& session, const TempDir& dir, const TempDir& temp,
                const fs::path& transcript) {
    payload::ProjectSettings settings;
    settings.title = L"Timers";
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, session.script()), 40));
    writeProjector(dir / L"timers.exe", settings);
    ChildProcess child(dir / L"timers.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    session.run(transcript, kMainFormPlayer);
    EXPECT_EQ(child.waitForExit(30s), 0u);
}

TEST(TimerModule, CountsRestartsStopsAndClosedForms) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    size_t timer1BeforeRestart = 0, timer3AtStop = 0, closedTicks = 0;
    HWND closerWindow = nullptr;

    CommandSession session(dir.path());
    session.phase(
        {
            {"Application.Timer.start", {"41", "100"}, ""},
            {"Application.Timer.start", {"1", "100", "true"}, ""},
            {"Application.Timer.start", {"2", "300", "false"}, ""},
            {"Application.Timer.start", {"3", "50", "False"}, ""},
            {"Application.Timer.start", {"4", "0", "true"}, ""},
            {"Application.Timer.stop", {"99"}, ""},
            {"Application.Timer.stop", {}, ""},
        },
        [&] {
            EXPECT_TRUE(waitFor(
                [&] { return tickCounts(transcript, kMainFormPlayer, 1).size() >= 4; }, 20s));
            EXPECT_TRUE(waitFor(
                [&] { return tickCounts(transcript, kMainFormPlayer, 3).size() >= 6; }, 20s))
                << "False with a capital F is periodic";
            std::this_thread::sleep_for(400ms);
            EXPECT_EQ(tickCounts(transcript, kMainFormPlayer, 2), std::vector<int>{0})
                << "one-shot: one tick";
            EXPECT_TRUE(tickCounts(transcript, kMainFormPlayer, 4).empty())
                << "interval 0 never ticks";
            EXPECT_TRUE(tickCounts(transcript, kMainFormPlayer, 41).empty())
                << "two arguments start nothing";
            EXPECT_TRUE(isCounting(tickCounts(transcript, kMainFormPlayer, 1)));
            EXPECT_TRUE(isCounting(tickCounts(transcript, kMainFormPlayer, 3)));
            // The legacy call goes with every record.
            EXPECT_EQ(
                countContaining(variablesSet(transcript, kMainFormPlayer), L"onAppTimer2!}}v{}!0"),
                1u);
            timer1BeforeRestart = tickCounts(transcript, kMainFormPlayer, 1).size() + 4;

            // Alt+F4 closes the second form for good while its timer runs.
            const auto before = tickCounts(transcript, kSecondFormPlayer, 5);
            EXPECT_GE(before.size(), 3u);
            EXPECT_TRUE(isCounting(before));
            PostMessageW(closerWindow, WM_SYSKEYDOWN, VK_F4, 0x20000000);
            EXPECT_TRUE(waitFor([&] { return !IsWindow(closerWindow); }, 10s));
            closedTicks = tickCounts(transcript, kSecondFormPlayer, 5).size();
        });
    session.phase({{"Application.Timer.start", {"1", "60", "true"}, ""},
                   {"Application.Timer.stop", {"3"}, ""}},
                  [&] {
                      EXPECT_TRUE(waitFor(
                          [&] {
                              return tickCounts(transcript, kMainFormPlayer, 1).size() >=
                                     timer1BeforeRestart;
                          },
                          20s));
                      // The restarted id counts afresh.
                      const auto counts = tickCounts(transcript, kMainFormPlayer, 1);
                      const size_t restart = restartOf(counts);
                      ASSERT_LT(restart, counts.size()) << "the count never started again";
                      EXPECT_TRUE(isCounting(counts, restart));
                      timer3AtStop = tickCounts(transcript, kMainFormPlayer, 3).size();
                      std::this_thread::sleep_for(500ms);
                      EXPECT_EQ(tickCounts(transcript, kMainFormPlayer, 3).size(), timer3AtStop)
                          << "a stopped timer is silent";
                  });
    session.phase(
        {{"Application.Timer.stopAll", {}, ""},
         {"Application.Timer.start", {"3", "40", "true"}, ""}},
        [&] {
            const size_t timer1 = tickCounts(transcript, kMainFormPlayer, 1).size();
            EXPECT_TRUE(waitFor(
                [&] {
                    return tickCounts(transcript, kMainFormPlayer, 3).size() >= timer3AtStop + 3;
                },
                20s));
            const auto counts = tickCounts(transcript, kMainFormPlayer, 3);
            EXPECT_TRUE(isCounting(counts, timer3AtStop))
                << "a stopped id started again is a fresh timer";
            EXPECT_EQ(tickCounts(transcript, kMainFormPlayer, 1).size(), timer1) << "stopAll";
        });
    session.phase({{"Application.exit", {}, ""}});

    // A second form starts a fast timer and closes itself.
    const auto closer =
        scriptedMovie(10,
                      {
                          ScriptAction::call(1, "lyr.Application.Timer.start",
                                             call(argumentsText({"5", "20", "true"}))),
                      },
                      "000001");

    payload::ProjectSettings settings;
    settings.title = L"Timers";
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, session.script()), 40));
    settings.forms.push_back(scriptedForm(L"closer", closer, 420));
    writeProjector(dir / L"timers.exe", settings);

    ChildProcess child(dir / L"timers.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    ASSERT_NE(waitForWindow(child.id(), L"LYRPELL3WINDOW", L"main window", 30s), nullptr);
    closerWindow = waitForWindow(child.id(), L"LYRPELL3WINDOW", L"closer window", 30s);
    session.run(transcript, kMainFormPlayer);

    EXPECT_EQ(child.waitForExit(30s), 0u);
    EXPECT_EQ(tickCounts(transcript, kSecondFormPlayer, 5).size(), closedTicks)
        << "no tick after the form closed";
    EXPECT_EQ(transcriptEvents(readTranscript(transcript), L"destroy", kSecondFormPlayer).size(),
              1u);
}

// A timer stopped while its tick waits for the user-interface thread (busy
// in a delay, as when the user clicks Pause) ticks no more: stop and stopAll
// drop the waiting delivery. A one-shot timer started after them ticks, so
// by then anything the stopped timers had posted has come through.
TEST(TimerModule, NoTickAfterStopReturns) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    CommandSession session(dir.path());
    session.phase(
        {
            {"Application.Timer.start", {"7", "5", "true"}, ""},
            {"Application.delay", {"100"}, ""},
            {"Application.Timer.stop", {"7"}, ""},
            {"Application.Timer.start", {"8", "5", "true"}, ""},
            {"Application.delay", {"100"}, ""},
            {"Application.Timer.stopAll", {}, ""},
            {"Application.Timer.start", {"9", "30", "false"}, ""},
        },
        [&] {
            ASSERT_TRUE(
                waitFor([&] { return !tickCounts(transcript, kMainFormPlayer, 9).empty(); }, 20s));
            EXPECT_TRUE(tickCounts(transcript, kMainFormPlayer, 7).empty()) << "after stop";
            EXPECT_TRUE(tickCounts(transcript, kMainFormPlayer, 8).empty()) << "after stopAll";
        });
    session.phase({{"Application.exit", {}, ""}});
    runSession(session, dir, temp, transcript);
}

// A movie that takes a fresh id for every timer: stopped timers give their
// resources back, so the 3000th id still ticks (three times as many ids as
// timers may run at once).
TEST(TimerModule, ThreeThousandIdsInTurn) {
    TempDir dir, temp;
    const fs::path transcript = dir / L"transcript.txt";
    std::vector<ScriptAction> actions;
    for (int id = 1; id < 3000; ++id) {
        actions.push_back(
            ScriptAction::call(1, "lyr.Application.Timer.start",
                               call(argumentsText({std::to_string(id), "60000", "true"}))));
        if (id % 1000 == 0 || id == 2999)
            actions.push_back(ScriptAction::call(1, "lyr.Application.Timer.stopAll", call("")));
    }
    actions.push_back(ScriptAction::call(1, "lyr.Application.Timer.start",
                                         call(argumentsText({"3000", "20", "true"}))));
    actions.push_back(ScriptAction::waitFor(1, text::wideToUtf8((dir / L"gate").wstring())));
    actions.push_back(ScriptAction::call(1, "lyr.Application.exit", call("")));
    payload::ProjectSettings settings;
    settings.title = L"Timers";
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, actions), 40));
    writeProjector(dir / L"ids.exe", settings);

    ChildProcess child(dir / L"ids.exe", dir.path(), temp.path(),
                       {{L"LYR_PLAYER_TRANSCRIPT", transcript.wstring()}});
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(
        waitFor([&] { return tickCounts(transcript, kMainFormPlayer, 3000).size() >= 3; }, 240s))
        << "the last of 3000 ids does not tick";
    std::ofstream(dir / L"gate").put('\n');
    EXPECT_EQ(child.waitForExit(60s), 0u);
}

// Ten 1 ms periodic timers running when the application ends: it ends.
TEST(TimerModule, ShutdownWithFastTimersRunningNeverHangs) {
    TempDir dir, temp;
    std::vector<ScriptAction> actions;
    for (int id = 10; id < 20; ++id)
        actions.push_back(
            ScriptAction::call(1, "lyr.Application.Timer.start",
                               call(argumentsText({std::to_string(id), "1", "true"}))));
    actions.push_back(ScriptAction::call(6, "lyr.Application.exit", call("")));
    payload::ProjectSettings settings;
    settings.title = L"Fast timers";
    settings.forms.push_back(scriptedForm(L"main", scriptedMovie(10, actions), 40));
    writeProjector(dir / L"fast.exe", settings);
    for (int run = 0; run < 5; ++run) {
        ChildProcess child(dir / L"fast.exe", dir.path(), temp.path());
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.waitForExit(30s), 0u) << "run " << run;
    }
}

} // namespace
} // namespace lyr::test
