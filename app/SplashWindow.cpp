/*
 * Runs the splash for its whole life. create registers the window class and makes a topmost popup
 * owned by the given window. It then either keeps a bitmap for WM_PAINT or pushes a stretched,
 * alpha-blended bitmap to a layered window. A 20 ms timer drives tick, which adds real elapsed
 * time from timeGetTime. Once past the duration, tick hides the window, stops the timer, notifies
 * the form and sets done_. waitUntilDone pumps the thread's messages until that flag is set, so
 * the timer can fire before any main loop runs, and destroy resets the state so create can be
 * called again.
 */
#include "app/SplashWindow.h"

#include "bridge/events/EventBuilders.h"
#include "common/image/PictureScale.h"
#include "common/win/PictureBitmap.h"
#include "common/win/WindowProc.h"

#include <mmsystem.h>

namespace lyr::app {
namespace {

constexpr UINT_PTR kTimerId = 0x3333;
constexpr UINT kTimerPeriodMs = 20;
constexpr DWORD kWaitPauseMs = 25;

} // namespace

// Only WM_PAINT is handled without the default procedure. A WM_TIMER carrying this window's timer
// id runs tick and then still reaches DefWindowProcW, as does every other message.
LRESULT SplashWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        paint();
        return 0;
    }
    if (message == WM_TIMER && wParam == kTimerId)
        tick();
    return DefWindowProcW(window_.get(), message, wParam, lParam);
}

bool SplashWindow::create(const image::Picture& picture, int durationMs, HWND owner,
                          HINSTANCE instance, RECT at, FormInterface* form) {
    // Clears any earlier window, bitmap, form and done flag, so a second create starts over
    // instead of inheriting a finished state.
    destroy();
    if (!win::registerWindowClass(
            instance, kSplashWindowClass,
            win::windowProc<SplashWindow,
                            &win::attachOwnedWindow<SplashWindow, &SplashWindow::window_>,
                            &SplashWindow::onMessage>,
            {CS_HREDRAW | CS_VREDRAW, nullptr, LoadCursorW(nullptr, IDC_ARROW),
             win::windowColourBrush()}))
        return false;
    // The layered style is given only to a picture with alpha; it is what lets showLayered call
    // UpdateLayeredWindow on this window.
    if (!win::ownedWindowMade(CreateWindowExW(picture.hasAlpha ? WS_EX_LAYERED : 0,
                                              kSplashWindowClass, L"", WS_POPUP, at.left, at.top,
                                              at.right - at.left, at.bottom - at.top, owner,
                                              nullptr, instance, this),
                              window_))
        return false;
    // Raises the window above non-topmost windows without moving, resizing or activating it;
    // position and size were already set by CreateWindowExW.
    SetWindowPos(window_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    if (picture.hasAlpha) {
        if (!showLayered(picture, at))
            return false;
    } else {
        bitmap_ = win::bitmapFromPicture(picture);
        if (!bitmap_)
            return false;
    }
    form_ = form;
    // Not activated: the main form keeps the focus, and hiding an active
    // window makes the system hand the activation back first.
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
    // The clock starts only after the window is shown, and lastTick_ is read last, so the first
    // tick measures from the end of create.
    duration_ = durationMs;
    elapsed_ = 0;
    SetTimer(window_.get(), kTimerId, kTimerPeriodMs, nullptr);
    lastTick_ = timeGetTime();
    return true;
}

// The picture's own alpha decides what shows through; it is stretched here,
// as a layered window is not painted.
bool SplashWindow::showLayered(const image::Picture& picture, RECT at) {
    // The layered window shows the bitmap at its own pixel size, so the picture is scaled to the
    // rectangle first: a 400x300 PNG for a 200x150 rectangle becomes a 200x150 bitmap.
    const auto sized = image::stretched(picture, at.right - at.left, at.bottom - at.top);
    if (!sized)
        return false;
    bitmap_ = win::bitmapFromPicture(*sized);
    if (!bitmap_)
        return false;
    win::WindowDc screen(nullptr);
    win::UniqueHdc memory(CreateCompatibleDC(screen.get()));
    win::SelectedObject selected(memory.get(), bitmap_.get());
    POINT position{at.left, at.top};
    SIZE size{sized->width, sized->height};
    POINT origin{0, 0};
    // Constant alpha 255 leaves the picture's per-pixel alpha, selected by AC_SRC_ALPHA, as the
    // only transparency.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return UpdateLayeredWindow(window_.get(), screen.get(), &position, &size, memory.get(), &origin,
                               0, &blend, ULW_ALPHA) != FALSE;
}

void SplashWindow::waitUntilDone() {
    // Each pass dispatches at most one message and then sleeps 25 ms, so the thread never spins
    // while it waits.
    while (window_ && !done_) {
        MSG message;
        // Peeked without removal first so that GetMessageW below has a message waiting and does
        // not block.
        if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the wait.
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
                // The quit belongs to the main loop, which has not started.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(kWaitPauseMs);
    }
}

void SplashWindow::tick() {
    const DWORD now = timeGetTime();
    // DWORD subtraction wraps with the counter: a lastTick_ of 0xFFFFFFF0 and a now of 0x10 give
    // 0x20, i.e. 32 ms.
    elapsed_ += static_cast<int>(now - lastTick_);
    lastTick_ = now;
    // Ends only once elapsed is strictly past the duration. With 3000 ms and exact 20 ms ticks,
    // the tick reaching 3000 continues and the one reaching 3020 ends it. done_ stops a timer
    // message still queued after KillTimer from notifying the form twice.
    if (elapsed_ <= duration_ || done_)
        return;
    ShowWindow(window_.get(), SW_HIDE);
    KillTimer(window_.get(), kTimerId);
    if (form_)
        events::splashClosed(*form_);
    done_ = true;
}

void SplashWindow::paint() {
    win::PaintDc dc(window_.get());
    if (!bitmap_)
        return;
    BITMAP info{};
    // The bitmap's own pixel size is the source rectangle, stretched over the whole client area.
    GetObjectW(bitmap_.get(), sizeof info, &info);
    RECT client{};
    GetClientRect(window_.get(), &client);
    win::UniqueHdc memory(CreateCompatibleDC(dc.get()));
    win::SelectedObject selected(memory.get(), bitmap_.get());
    StretchBlt(dc.get(), 0, 0, client.right, client.bottom, memory.get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
}

void SplashWindow::destroy() {
    // The window goes before the bitmap its painting reads. Elapsed time and duration are left for
    // create to reset.
    window_.reset();
    bitmap_.reset();
    form_ = nullptr;
    done_ = false;
}

} // namespace lyr::app
