#include "modules/timer/TimerModule.h"

#include "bridge/RuntimeRegistry.h"
#include "bridge/events/EventBuilders.h"
#include "common/win/WindowProc.h"
#include "sdk/FormInterface.h"

namespace lyr::modules {
namespace {

constexpr wchar_t kWindowClass[] = L"LYRTIMERTICKS";

} // namespace

TimerModule* TimerModule::attachTickWindow(HWND window, const CREATESTRUCTW& create) {
    auto* module = static_cast<TimerModule*>(create.lpCreateParams);
    if (module)
        module->tickWindow_ = window;
    return module;
}

LRESULT TimerModule::onTickWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTickMessage) {
        deliverTick(static_cast<std::uint32_t>(wParam));
        return 0;
    }
    return DefWindowProcW(tickWindow_, message, wParam, lParam);
}

HWND TimerModule::createTickWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win::windowProc<TimerModule, &TimerModule::attachTickWindow,
                                     &TimerModule::onTickWindowMessage>;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                           this);
}

TimerModule::TimerModule(RuntimeRegistry& registry)
    : BuiltInModule(L"lyr.Application.Timer"), registry_(registry) {}

TimerModule::~TimerModule() {
    TimerModule::releaseMethods();
}

bool TimerModule::init() {
    window_.reset(createTickWindow());
    if (!window_)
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
    auto timer = std::make_unique<AppTimer>(formId);
    // The old timer of this id goes first; its late ticks no longer match.
    timers_.erase(timerId);
    AppTimer& started = *timers_.emplace(timerId, std::move(timer)).first->second;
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
    int timerId = 0, formId = 0, count = 0;
    bool found = false;
    for (auto& entry : timers_) {
        if (entry.second->takeTick(token, count)) {
            timerId = entry.second->timerId();
            formId = entry.second->formId();
            found = true;
            break;
        }
    }
    if (!found)
        return;
    // The movie may stop or restart timers while it handles the event: only
    // copies are used from here on.
    if (FormInterface* form = registry_.findFormById(formId))
        events::timerTick(*form, timerId, count);
}

const AppTimer* TimerModule::find(int timerId) const {
    const auto it = timers_.find(timerId);
    return it == timers_.end() ? nullptr : it->second.get();
}

} // namespace lyr::modules
