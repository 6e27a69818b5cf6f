// A screensaver project started as a screensaver program: it follows the
// switches it was started with (ScreensaverSwitches.h) and supplies the
// window that the forms end the screensaver through.
#pragma once

#include "common/win/UniqueHandle.h"

#include <windows.h>

#include <string>

namespace lyr::modules {

class ScreensaverSession {
  public:
    ScreensaverSession() = default;
    ~ScreensaverSession();
    ScreensaverSession(const ScreensaverSession&) = delete;
    ScreensaverSession& operator=(const ScreensaverSession&) = delete;

    // Reads the process's command line. For /c shows the settings box and
    // answers false: there is nothing to play. For /p answers the preview
    // window (false when it does not exist), which the program then watches:
    // the message loop ends when it goes away. Otherwise makes a full-screen
    // screensaver window, hides the cursor and answers that window, whose ending
    // message ends the message loop.
    bool begin(HINSTANCE instance, const std::wstring& title, HWND& screensaverWindow);
    // Puts the cursor back and lets go of the screensaver window.
    void end();

    // The procedure of the full-screen screensaver window.
    LRESULT onWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    bool createFullScreenWindow(HINSTANCE instance, const std::wstring& title);

    win::UniqueHwnd window_;
    bool armed_ = false;
    UINT_PTR watch_ = 0;
    bool cursorHidden_ = false;
};

} // namespace lyr::modules
