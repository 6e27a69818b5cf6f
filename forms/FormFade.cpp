// The fade thread of a form (see FormFade.h).
#include "forms/FormFade.h"

#include <mmsystem.h>

namespace lyr::forms {
namespace {

constexpr DWORD kRoundPauseMs = 10;
constexpr DWORD kStopTimeoutMs = 10000;

} // namespace

DWORD WINAPI FormFade::threadMain(void* fade) {
    static_cast<FormFade*>(fade)->run();
    return 0;
}

bool FormFade::start() {
    quitEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!quitEvent_)
        return false;
    thread_.reset(CreateThread(nullptr, 0, threadMain, this, 0, nullptr));
    return static_cast<bool>(thread_);
}

void FormFade::run() {
    bool inStarted = false, inDone = false, outStarted = false, outDone = false;
    int current = 0;
    DWORD last = 0;
    unsigned accumulated = 0;

    // One step of a fade: the whole steps due since the last round, paced by
    // elapsed time rather than by wake-ups.
    const auto dueSteps = [&]() -> int {
        const DWORD now = timeGetTime();
        accumulated += now - last;
        last = now;
        if (accumulated < settings_.stepTime)
            return 0;
        if (settings_.stepTime == 0) {
            accumulated = 0;
            return 256; // a zero step time jumps to the end at once
        }
        const unsigned steps = accumulated / settings_.stepTime;
        accumulated -= settings_.stepTime * steps;
        return static_cast<int>(steps > 256 ? 256 : steps);
    };

    while (WaitForSingleObject(quitEvent_.get(), 0) == WAIT_TIMEOUT) {
        if (target_.movieLoaded()) {
            if (!inStarted && settings_.fadeIn) {
                inStarted = true;
                last = timeGetTime();
            }
            if (inStarted && !inDone) {
                if (const int steps = dueSteps()) {
                    current += steps;
                    if (current >= settings_.finalOpacity) {
                        current = settings_.finalOpacity;
                        inDone = true;
                    }
                    target_.showOpacity(current);
                }
            }
            if (!outStarted && settings_.fadeOut && outRequested_.load()) {
                outStarted = true;
                last = timeGetTime();
                accumulated = 0;
                // From what the window shows: a form that never faded in
                // would otherwise vanish at once.
                current = shown_.load();
            }
            if (outStarted && !outDone) {
                if (const int steps = dueSteps()) {
                    current -= steps;
                    if (current < 0) {
                        current = settings_.finalOpacity;
                        outDone = true;
                        target_.fadedOut(current);
                    } else {
                        target_.showOpacity(current);
                    }
                }
            }
        }
        Sleep(kRoundPauseMs);
    }
}

void FormFade::stop() {
    if (thread_) {
        SetEvent(quitEvent_.get());
        // The thread may be waiting on a message this thread must handle (the
        // opacity of a transparent form is a message to the player window),
        // so sent messages are still served while waiting.
        const DWORD deadline = GetTickCount() + kStopTimeoutMs;
        HANDLE thread = thread_.get();
        for (;;) {
            const DWORD now = GetTickCount();
            const DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
            const DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0 + 1) {
                MSG msg;
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
                continue;
            }
            if (r != WAIT_OBJECT_0) {
                // A thread stuck this long would outlive its form.
                DWORD code = 0;
                GetExitCodeThread(thread, &code);
                TerminateThread(thread, code);
            }
            break;
        }
        thread_.reset();
    }
    quitEvent_.reset();
}

} // namespace lyr::forms
