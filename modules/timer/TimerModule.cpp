#include "modules/timer/TimerModule.h"

#include "bridge/RuntimeRegistry.h"
#include "bridge/events/EventBuilders.h"
#include "forms/FormInterface.h"

namespace lyr::modules {
namespace {

constexpr wchar_t kWindowClass[] = L"LYRTIMERTICKS";

LRESULT CALLBACK tickWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == TimerModule::kTickMessage) {
        auto* module = reinterpret_cast<TimerModule*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (module != nullptr) {
            // No exception may cross into the system's dispatch.
            try {
                module->deliverTick(static_cast<std::uint32_t>(wParam));
            } catch (...) {
            }
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND createTickWindow(TimerModule* module) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = tickWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                           module);
}

} // namespace

TimerModule::TimerModule(RuntimeRegistry& registry)
    : BuiltInModule(L"lyr.Application.Timer"), registry_(registry) {}

TimerModule::~TimerModule() {
    TimerModule::releaseMethods();
}

bool TimerModule::init() {
    window_.reset(createTickWindow(this));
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
