// "lyr.Application.Timer": numbered multimedia timers whose ticks raise timer
// events on the form that started them.
//
// Every timer lives on the user-interface thread: the commands, the delivery
// of ticks and the stopping at shutdown all run there. The system's timer
// thread only posts a message to this module's window (AppTimer, TickSlots),
// so stopping a timer never waits for a tick, and a tick never waits for the
// user-interface thread. The form of a tick is looked up on the
// user-interface thread when the tick is delivered, so a form closed or
// destroyed in the meantime simply gets nothing. Posted ticks would come
// before input, painting and the thread's other timers; when such work waits,
// the ticks are held (one waiting delivery per timer, every firing counted) and
// delivered by a catch-up timer after it, so fast timers cannot starve the
// movie's own frame clock.
#pragma once

#include "common/win/UniqueHandle.h"
#include "modules/ModuleConventions.h"
#include "modules/timer/AppTimer.h"

#include <windows.h>

#include <map>
#include <memory>

namespace lyr {
class RuntimeRegistry;
}

namespace lyr::modules {

class TimerModule final : public BuiltInModule {
  public:
    // The message that carries a tick to the module's window.
    static constexpr UINT kTickMessage = WM_APP + 0x54;

    explicit TimerModule(RuntimeRegistry& registry);
    ~TimerModule() override;

    bool init() override;
    // Also stops and deletes every timer.
    void releaseMethods() override;

    // Delivers one posted tick.
    void deliverTick(std::uint32_t token);

    // The procedure of the window ticks are posted to.
    LRESULT onTickWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // For tests and benchmarks: the timer of that id, if the map holds one.
    const AppTimer* find(int timerId) const;

  private:
    void start(int formId, const ArgumentList& arguments);
    void stop(int timerId);
    void stopAll();
    void deleteTimers();
    struct Tick {
        int timerId, formId, count;
    };
    void deliverWaitingTicks();
    void raise(const Tick& tick);
    bool createTickWindow();

    RuntimeRegistry& registry_;
    win::UniqueHwnd window_;
    bool catchingUp_ = false;
    std::map<int, std::unique_ptr<AppTimer>> timers_;
};

} // namespace lyr::modules
