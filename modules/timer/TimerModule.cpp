#include "modules/timer/TimerModule.h"

#include "bridge/RuntimeRegistry.h"
#include "bridge/events/EventBuilders.h"
#include "common/win/WindowProc.h"
#include "sdk/FormInterface.h"

#include <vector>

namespace lyr::modules {
namespace {

constexpr wchar_t kWindowClass[] = L"LYRTIMERTICKS";
constexpr UINT_PTR kCatchUpTimer = 1;

} // namespace

LRESULT TimerModule::onTickWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTickMessage) {
        if (catchingUp_)
            return 0; // the tick stays marked; the catch-up delivers it
        // Posted ticks come before input, painting and the thread's other
        // timers: fast timers would starve them (the movie's frame clock
        // among them). When such work waits, the ticks wait for it.
        if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_TIMER)) != 0) {
            catchingUp_ = true;
            SetTimer(window_.get(), kCatchUpTimer, USER_TIMER_MINIMUM, nullptr);
            return 0;
        }
        deliverTick(static_cast<std::uint32_t>(wParam));
        return 0;
    }
    if (message == WM_TIMER && wParam == kCatchUpTimer) {
        KillTimer(window_.get(), kCatchUpTimer);
        catchingUp_ = false;
        deliverWaitingTicks();
        return 0;
    }
    return DefWindowProcW(window_.get(), message, wParam, lParam);
}

bool TimerModule::createTickWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win::registerWindowClass(
        instance, kWindowClass,
        win::windowProc<TimerModule, &win::attachOwnedWindow<TimerModule, &TimerModule::window_>,
                        &TimerModule::onTickWindowMessage>);
    return win::ownedWindowMade(
        CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this),
        window_);
}

TimerModule::TimerModule(RuntimeRegistry& registry)
    : BuiltInModule(L"lyr.Application.Timer"), registry_(registry) {}

TimerModule::~TimerModule() {
    TimerModule::releaseMethods();
}

bool TimerModule::init() {
    if (!createTickWindow())
        return false;
    addCommand(L"start", 3, [this](FormInterface& form, const ArgumentList& a) {
        start(form.getId(), a);
        return std::wstring();
    });
    addCommand(L"stop", 1, [this](FormInterface&, const ArgumentList& a) {
        stop(intArgument(a, 0));
        return std::wstring();
    });
    addCommand(L"stopAll", 0, [this](FormInterface&, const ArgumentList&) {
        stopAll();
        return std::wstring();
    });
    return true;
}

void TimerModule::releaseMethods() {
    RuntimeModule::releaseMethods();
    deleteTimers();
    window_.reset();
}

void TimerModule::start(int formId, const ArgumentList& a) {
    const int timerId = intArgument(a, 0);
    const int interval = intArgument(a, 1);
    const bool periodic = a[2] != L"false";
    // The old timer of this id goes first, with its slot: its late ticks no
    // longer match, and the new timer can run even when it held the last slot.
    timers_.erase(timerId);
    AppTimer& started = *timers_.emplace(timerId, std::make_unique<AppTimer>(formId)).first->second;
    started.start(timerId, interval, periodic, window_.get(), kTickMessage);
}

void TimerModule::stop(int timerId) {
    const auto it = timers_.find(timerId);
    if (it != timers_.end())
        it->second->stop();
}

void TimerModule::stopAll() {
    for (auto& entry : timers_)
        entry.second->stop();
}

void TimerModule::deleteTimers() {
    // Out of the map before they go, so a delivery running meanwhile
    // cannot find a timer being destroyed.
    auto doomed = std::move(timers_);
    timers_.clear();
    doomed.clear();
}

void TimerModule::deliverTick(std::uint32_t token) {
    for (auto& entry : timers_) {
        if (const auto count = entry.second->takeTick(token)) {
            raise({entry.second->timerId(), entry.second->formId(), *count});
            return;
        }
    }
}

void TimerModule::deliverWaitingTicks() {
    std::vector<Tick> ticks;
    for (auto& entry : timers_) {
        const auto token = entry.second->token();
        if (const auto count = token ? entry.second->takeTick(*token) : std::nullopt)
            ticks.push_back({entry.second->timerId(), entry.second->formId(), *count});
    }
    for (const Tick& tick : ticks)
        raise(tick);
}

void TimerModule::raise(const Tick& tick) {
    // The movie may stop or restart timers while it handles the event: only
    // copies are used here.
    if (FormInterface* form = registry_.findFormById(tick.formId))
        events::timerTick(*form, tick.timerId, tick.count);
}

const AppTimer* TimerModule::find(int timerId) const {
    const auto it = timers_.find(timerId);
    return it == timers_.end() ? nullptr : it->second.get();
}

} // namespace lyr::modules
