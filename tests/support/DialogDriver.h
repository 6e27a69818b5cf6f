// Drives a modal dialog of the test thread from a helper thread: waits until
// a dialog-class window of that thread is the active window, takes a look at
// it and then acts on it (presses a button, closes it).
#pragma once

#include "tests/support/WindowDriving.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace lyr::test {

inline HWND activeDialogOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(threadId, &info) || !info.hwndActive)
        return nullptr;
    wchar_t className[16] = {};
    GetClassNameW(info.hwndActive, className, 16);
    if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(info.hwndActive))
        return nullptr;
    return info.hwndActive;
}

inline void closeWindow(HWND dialog) {
    PostMessageW(dialog, WM_CLOSE, 0, 0);
}

class DialogDriver {
  public:
    // `act` runs on the helper thread with the dialog once it is active. The
    // helper gives up after a generous while so that a missing dialog fails
    // the test instead of blocking it.
    DialogDriver(DWORD threadId, std::function<void(HWND)> act)
        : thread_([this, threadId, act = std::move(act)] {
              for (int i = 0; i < 1500 && !stop_; ++i) {
                  if (HWND dialog = activeDialogOf(threadId)) {
                      act(dialog);
                      found_ = true;
                      return;
                  }
                  Sleep(20);
              }
          }) {}
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    ~DialogDriver() { finish(); }

    // Waits for the helper; true when it found the dialog and acted.
    bool finish() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return found_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> found_{false};
    std::thread thread_;
};

} // namespace lyr::test
