// The Timer module's commands against the fake application: a started timer
// ticks on the form that started it, stop and stopAll end their timers.
// Tick counts, restarts and closed forms in a real projector are checked end
// to end in TimerModuleTest.cpp.
#include "tests/modules/ModuleCommandsFixture.h"

#include "bridge/events/MovieDelivery.h"
#include "modules/timer/TimerModule.h"

#include <gtest/gtest.h>

namespace lyr::test {
namespace {

class TimerCommands : public ModuleCommands {
  protected:
    const modules::AppTimer* timer(int id) {
        auto* module = dynamic_cast<modules::TimerModule*>(
            app.registry().findModule(L"lyr.Application.Timer"));
        return module ? module->find(id) : nullptr;
    }
    bool running(int id) {
        const modules::AppTimer* t = timer(id);
        return t != nullptr && t->token().has_value();
    }
};

// A one-shot timer's one tick: the legacy call and the event record, on the
// calling form only, with no firing before it.
TEST_F(TimerCommands, AStartedTimerTicksOnTheFormThatStartedIt) {
    start();
    EXPECT_EQ(call(L"lyr.Application.Timer.start", {L"7", L"5", L"false"}), L"");
    ASSERT_TRUE(pumpUntil([&] { return caller.calls.size() >= 2; }));
    const std::wstring joiner(events::kArgumentJoiner);
    EXPECT_EQ(caller.calls, (Calls{L"send onAppTimer7 0", L"send lyr.__dispatchEvent Timer7" +
                                                              joiner + L"Application.Timer" +
                                                              joiner + joiner + L"count<{p}>0"}));
    EXPECT_EQ(main.calls, Calls{});
    EXPECT_FALSE(running(7));
}

TEST_F(TimerCommands, StopAndStopAllEndTheirTimers) {
    start();
    call(L"lyr.Application.Timer.start", {L"1", L"60000", L"true"});
    call(L"lyr.Application.Timer.start", {L"2", L"60000", L"true"});
    call(L"lyr.Application.Timer.start", {L"3", L"60000"}); // too few: no timer
    EXPECT_TRUE(running(1));
    EXPECT_TRUE(running(2));
    EXPECT_EQ(timer(3), nullptr);

    EXPECT_EQ(call(L"lyr.Application.Timer.stop", {L"1"}), L"");
    EXPECT_FALSE(running(1));
    EXPECT_TRUE(running(2));
    EXPECT_EQ(call(L"lyr.Application.Timer.stopAll"), L"");
    EXPECT_FALSE(running(2));
}

} // namespace
} // namespace lyr::test
