// The fade thread of a form: it idles until the movie is loaded, then fades a
// layered or transparent form in, and fades the main form out when it is
// closed with fade-out on, ending the program after that.
#include "forms/Form.h"

#include <mmsystem.h>

namespace lyr::forms {
namespace {

constexpr DWORD kRoundPauseMs = 10;
constexpr DWORD kStopTimeoutMs = 10000;

} // namespace

DWORD WINAPI fadeThreadMain(void* parameter) {
    static_cast<Form*>(parameter)->fadeThreadRun();
    return 0;
}

bool Form::startFadeThread() {
    fadeQuitEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!fadeQuitEvent_)
        return false;
    fadeThread_.reset(CreateThread(nullptr, 0, fadeThreadMain, this, 0, nullptr));
    return static_cast<bool>(fadeThread_);
}

void Form::fadeThreadRun() {
    bool inStarted = false, inDone = false, outStarted = false, outDone = false;
    DWORD last = 0;
    unsigned accumulated = 0;

    // One step of a fade: the whole steps due since the last round, paced by
    // elapsed time rather than by wake-ups.
    const auto dueSteps = [&](unsigned stepTime) -> int {
        const DWORD now = timeGetTime();
        accumulated += now - last;
        last = now;
        if (accumulated < stepTime)
            return 0;
        if (stepTime == 0) {
            accumulated = 0;
            return 256; // a zero step time jumps to the end at once
        }
        const unsigned steps = accumulated / stepTime;
        accumulated -= stepTime * steps;
        return static_cast<int>(steps > 256 ? 256 : steps);
    };

    while (WaitForSingleObject(fadeQuitEvent_.get(), 0) == WAIT_TIMEOUT) {
        if (ready_.load()) {
            if (!inStarted && fadeIn_.load()) {
                inStarted = true;
                last = timeGetTime();
            }
            if (inStarted && !inDone) {
                if (const int steps = dueSteps(fadeStepTime_.load())) {
                    int opacity = currentOpacity_.load() + steps;
                    if (opacity >= finalOpacity_.load()) {
                        opacity = finalOpacity_.load();
                        inDone = true;
                    }
                    currentOpacity_ = opacity;
                    setOpacityValue(opacity);
                }
            }
            if (!outStarted && fadeOut_.load() && closeRequested_.load()) {
                outStarted = true;
                last = timeGetTime();
                accumulated = 0;
                // From what the window shows: a form that never faded in
                // would otherwise vanish at once.
                currentOpacity_ = appliedOpacity_.load();
            }
            if (outStarted && !outDone) {
                if (const int steps = dueSteps(fadeStepTime_.load())) {
                    int opacity = currentOpacity_.load() - steps;
                    if (opacity < 0) {
                        opacity = finalOpacity_.load();
                        outDone = true;
                        // Both windows: a transparent form's movie plays in
                        // its popup, which gets its opacity back below.
                        hide();
                    }
                    currentOpacity_ = opacity;
                    setOpacityValue(opacity);
                    if (outDone && id_ == 0) {
                        quit_ = true;
                        // The main loop looks at the flag after a message;
                        // the window changes above are sent, not posted, and
                        // do not wake it.
                        PostMessageW(window_.get(), WM_NULL, 0, 0);
                    }
                }
            }
        }
        Sleep(kRoundPauseMs);
    }
}

void Form::stopFadeThread() {
    if (fadeThread_) {
        SetEvent(fadeQuitEvent_.get());
        // The thread may be waiting on a message this thread must handle (the
        // opacity of a transparent form is a message to the player window),
        // so sent messages are still served while waiting.
        const DWORD deadline = GetTickCount() + kStopTimeoutMs;
        HANDLE thread = fadeThread_.get();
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
        fadeThread_.reset();
    }
    fadeQuitEvent_.reset();
}

} // namespace lyr::forms
