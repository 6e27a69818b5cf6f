/*
 * Drives one multimedia timer whose system callback never touches the AppTimer. The callback gets
 * only the slot token, counts the firing in TickSlots and posts at most one waiting message, which
 * the user-interface thread later claims through takeTick. The window and message that ticks are
 * posted to are process-wide and are overwritten by each start. Each object holds a
 * timeBeginPeriod request at the finest supported resolution from construction to destruction,
 * ended with the same value.
 */
#include "modules/timer/AppTimer.h"

#include "modules/timer/TickSlots.h"

#include <mmsystem.h>

#include <atomic>

namespace lyr::modules {
namespace {

// Where ticks are posted; read by the system's timer thread.
struct TickTarget {
    // Atomic because the timer thread reads these while a start may store new ones.
    std::atomic<HWND> window{nullptr};
    std::atomic<UINT> message{0};
};

TickTarget& tickTarget() {
    // Never destroyed: a tick may arrive while the process exits.
    static TickTarget* target = new TickTarget;
    return *target;
}

std::atomic<AppTimer::TickObserver> tickObserver{nullptr};

UINT finestResolution() {
    TIMECAPS caps{};
    // Falls back to 1 ms when the capabilities cannot be read.
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR)
        return 1;
    return caps.wPeriodMax < caps.wPeriodMin ? caps.wPeriodMax : caps.wPeriodMin;
}

} // namespace

AppTimer::AppTimer(int formId) : formId_(formId), resolution_(finestResolution()) {
    timeBeginPeriod(resolution_);
}

AppTimer::~AppTimer() {
    stop();
    timeEndPeriod(resolution_);
}

void AppTimer::start(int timerId, int intervalMs, bool periodic, HWND target, UINT tickMessage) {
    stop();
    timerId_ = timerId;
    periodic_ = periodic;
    // A slot is acquired only for a positive interval. Either failure returns with no token and no
    // handle, so the timer never ticks.
    if (intervalMs <= 0 || !(token_ = tickSlots().acquire()))
        return;
    tickTarget().window.store(target);
    tickTarget().message.store(tickMessage);
    handle_ = timeSetEvent(static_cast<UINT>(intervalMs), resolution_, onSystemTick,
                           static_cast<DWORD_PTR>(*token_),
                           (periodic ? TIME_PERIODIC : TIME_ONESHOT) | TIME_CALLBACK_FUNCTION);
    if (handle_ == 0)
        stop();
}

void AppTimer::stop() {
    if (handle_ != 0) {
        timeKillEvent(handle_);
        handle_ = 0;
    }
    if (token_) {
        tickSlots().release(*token_);
        token_.reset();
    }
}

std::optional<int> AppTimer::takeTick(std::uint32_t token) {
    if (!token_ || *token_ != token)
        return std::nullopt;
    const auto count = tickSlots().take(token);
    if (!count)
        return std::nullopt;
    if (!periodic_) {
        // The system has ended a one-shot timer by itself: its id may be
        // given to another timer, so it must not be killed later.
        handle_ = 0;
        stop();
    }
    return static_cast<int>(*count);
}

void AppTimer::setTickObserver(TickObserver observer) {
    tickObserver.store(observer);
}

void CALLBACK AppTimer::onSystemTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    const auto token = static_cast<std::uint32_t>(user);
    if (TickObserver observer = tickObserver.load())
        observer(token);
    TickSlots& slots = tickSlots();
    if (!slots.signal(token))
        return;
    TickTarget& target = tickTarget();
    // When the post fails, the waiting mark is cleared so a later firing can post again; the
    // firing's count remains.
    if (!PostMessageW(target.window.load(), target.message.load(), static_cast<WPARAM>(token), 0))
        slots.cancel(token);
}

} // namespace lyr::modules
