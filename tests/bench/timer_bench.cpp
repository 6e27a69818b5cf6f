// The Timer module's ticks: how evenly a 10 ms periodic timer ticks, and how
// long a tick takes from the system's timer thread to the form's player (the
// legacy call of the timer event, the first of its two sends).
//
// A Windows program, run by scripts/bench.sh under Wine (it prints figures;
// it is not a test).
#include "bridge/RuntimeRegistry.h"
#include "modules/timer/AppTimer.h"
#include "modules/timer/TimerModule.h"
#include "tests/support/FakeForm.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kIntervalMs = 10;
constexpr int kTicks = 400;

double nowMs() {
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / perMs;
}

// Written by the timer thread, read after the run.
double systemTicks[kTicks * 2];
std::atomic<int> systemTickCount{0};

void onSystemTick(std::uint32_t) {
    const int i = systemTickCount.fetch_add(1);
    if (i < kTicks * 2)
        systemTicks[i] = nowMs();
}

// The player: the legacy call of every timer event is timed on arrival.
class TimedForm final : public lyr::test::FakeForm {
  public:
    TimedForm() : FakeForm(0, L"main") {}
    bool sendByVariable(const std::wstring& function, const std::wstring&) override {
        if (function.rfind(L"onAppTimer", 0) == 0)
            arrivals.push_back(nowMs());
        return true;
    }
    std::vector<double> arrivals;
};

struct Figures {
    double mean, sd, min, p50, p99, max;
};

Figures figuresOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0, squares = 0;
    for (double x : v)
        sum += x;
    const double mean = sum / double(v.size());
    for (double x : v)
        squares += (x - mean) * (x - mean);
    const auto at = [&](double q) {
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    };
    return {mean, std::sqrt(squares / double(v.size())), v.front(), at(0.5), at(0.99), v.back()};
}

void print(const char* what, const Figures& f) {
    std::printf("%-34s mean %7.3f  sd %6.3f  min %7.3f  p50 %7.3f  p99 %7.3f  max %7.3f ms\n", what,
                f.mean, f.sd, f.min, f.p50, f.p99, f.max);
}

} // namespace

int wmain() {
    lyr::RuntimeRegistry registry;
    TimedForm form;
    registry.addForm(0, &form);
    lyr::modules::TimerModule timers(registry);
    if (!timers.init()) {
        std::printf("timer module did not start\n");
        return 1;
    }
    lyr::modules::AppTimer::setTickObserver(onSystemTick);
    timers.findMethod(L"start")->invoke(&form, {L"1", std::to_wstring(kIntervalMs), L"true"});

    MSG message;
    while (form.arrivals.size() < size_t(kTicks) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    timers.findMethod(L"stopAll")->invoke(&form, {});
    lyr::modules::AppTimer::setTickObserver(nullptr);

    const int ticks = std::min(systemTickCount.load(), kTicks * 2);
    std::vector<double> systemIntervals, deliveredIntervals, latencies;
    for (int i = 1; i < ticks; ++i)
        systemIntervals.push_back(systemTicks[i] - systemTicks[i - 1]);
    for (size_t i = 1; i < form.arrivals.size(); ++i)
        deliveredIntervals.push_back(form.arrivals[i] - form.arrivals[i - 1]);
    // Ticks that come while one waits are dropped, so an arrival belongs to
    // the last system tick before it.
    for (double arrival : form.arrivals) {
        const double* last = std::upper_bound(systemTicks, systemTicks + ticks, arrival);
        if (last != systemTicks)
            latencies.push_back(arrival - *(last - 1));
    }

    std::printf("periodic timer of %d ms, %zu events (%d system ticks)\n", kIntervalMs,
                form.arrivals.size(), ticks);
    print("interval at the timer thread", figuresOf(systemIntervals));
    print("interval at the player", figuresOf(deliveredIntervals));
    print("tick to player latency", figuresOf(latencies));
    return 0;
}
