// The splash: a borderless topmost window showing a picture stretched to its
// size for a set time; then it hides and tells a form's movie it has ended.
// A bitmap file is painted as it is; a PNG keeps its transparency (the
// window is then layered with the picture's own alpha).
#pragma once

#include "common/image/Picture.h"
#include "common/win/UniqueHandle.h"

#include <windows.h>

namespace lyr {
class FormInterface;
}

namespace lyr::app {

inline constexpr wchar_t kSplashWindowClass[] = L"LYRPELL3SPLASHWINDOW";

class SplashWindow {
  public:
    SplashWindow() = default;
    ~SplashWindow() { destroy(); }
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    // Shows the picture at the rectangle and starts the clock. `form` (may be
    // null) is told when the splash ends. False when no window or bitmap
    // could be made.
    bool create(const image::Picture& picture, int durationMs, HWND owner, HINSTANCE instance,
                RECT at, FormInterface* form);
    // Waits for the end, dispatching the thread's messages meanwhile.
    void waitUntilDone();
    void destroy();

    bool done() const { return done_; }
    HWND window() const { return window_.get(); }
    int elapsedMs() const { return elapsed_; }

  private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void tick();
    void paint();
    bool showLayered(const image::Picture& picture, RECT at);

    win::UniqueHbitmap bitmap_;
    win::UniqueHwnd window_;
    int duration_ = 0;
    int elapsed_ = 0;
    DWORD lastTick_ = 0;
    FormInterface* form_ = nullptr;
    bool done_ = false;
};

} // namespace lyr::app
