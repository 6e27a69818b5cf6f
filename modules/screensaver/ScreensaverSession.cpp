/*
 * Runs a screensaver project in the mode its command-line switches ask for. In configure mode,
 * begin only shows a message box. In preview mode it adopts the given window and polls it with a
 * thread timer. In run mode it creates a topmost black full-screen window and hides the cursor.
 * There, a mouse move quits the message loop only after a half-second arming timer has fired. end
 * undoes whatever begin set up and also runs from the destructor.
 */
#include "modules/screensaver/ScreensaverSession.h"

#include "common/win/CommandLine.h"
#include "common/win/WindowProc.h"
#include "modules/screensaver/ScreensaverSwitches.h"

#include <memory>
#include <vector>

namespace lyr::modules {
namespace {

constexpr wchar_t kWindowClass[] = L"LYRSCREENSAVERWINDOW";
constexpr wchar_t kNoSettingsText[] = L"This screensaver has no settings.";
constexpr UINT kWatchPeriodMs = 250;
// Mouse moves the system makes while the window appears under the cursor are
// not the user's: they are ignored until the forms cover the window.
constexpr UINT_PTR kArmTimer = 1;
constexpr UINT kArmDelayMs = 500;

// Kept at file scope because the thread-timer callback receives no context pointer.
HWND watchedWindow = nullptr;

std::vector<std::wstring> commandLineArguments() {
    std::vector<std::wstring> words = win::commandLineWords(GetCommandLineW());
    if (!words.empty())
        words.erase(words.begin()); // the program
    return words;
}

void CALLBACK watchPreviewWindow(HWND, UINT, UINT_PTR, DWORD) {
    // Posting WM_QUIT ends the message loop once the preview host window has been destroyed.
    if (!IsWindow(watchedWindow))
        PostQuitMessage(0);
}

} // namespace

LRESULT ScreensaverSession::onWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Started at creation, so the 500 ms delay counts from when the window appears.
        SetTimer(window_.get(), kArmTimer, kArmDelayMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == kArmTimer) {
            KillTimer(window_.get(), kArmTimer);
            armed_ = true;
        }
        return 0;
    case WM_MOUSEMOVE:
        // The ending message of a form.
        if (armed_)
            PostQuitMessage(0);
        return 0;
    case WM_SETCURSOR:
        // A null cursor keeps the pointer invisible; returning TRUE stops the default procedure
        // from setting another.
        SetCursor(nullptr);
        return TRUE;
    case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(window_.get(), &r);
        // Fills the whole client area black; returning 1 tells the system the background is
        // erased.
        FillRect(reinterpret_cast<HDC>(wParam), &r,
                 static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    default:
        return DefWindowProcW(window_.get(), message, wParam, lParam);
    }
}

bool ScreensaverSession::createFullScreenWindow(HINSTANCE instance, const std::wstring& title) {
    win::registerWindowClass(
        instance, kWindowClass,
        win::windowProc<ScreensaverSession,
                        &win::attachOwnedWindow<ScreensaverSession, &ScreensaverSession::window_>,
                        &ScreensaverSession::onWindowMessage>);
    return win::ownedWindowMade(CreateWindowExW(WS_EX_TOPMOST, kWindowClass, title.c_str(),
                                                WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                                GetSystemMetrics(SM_CXSCREEN),
                                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                                instance, this),
                                window_);
}

ScreensaverSession::~ScreensaverSession() {
    end();
}

bool ScreensaverSession::begin(HINSTANCE instance, const std::wstring& title,
                               HWND& screensaverWindow) {
    const ScreensaverSwitches switches = parseScreensaverSwitches(commandLineArguments());
    switch (switches.mode) {
    case ScreensaverSwitches::Mode::Configure: {
        // If the number from the switch is not a live window, the box is shown without an owner.
        HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(switches.window));
        MessageBoxW(IsWindow(owner) ? owner : nullptr, kNoSettingsText, title.c_str(),
                    MB_OK | MB_ICONINFORMATION);
        return false;
    }
    case ScreensaverSwitches::Mode::Preview: {
        HWND preview = reinterpret_cast<HWND>(static_cast<UINT_PTR>(switches.window));
        if (!IsWindow(preview))
            return false;
        watchedWindow = preview;
        // A windowless thread timer calls watchPreviewWindow every 250 ms; its id is kept so end
        // can kill it.
        watch_ = SetTimer(nullptr, 0, kWatchPeriodMs, watchPreviewWindow);
        screensaverWindow = preview;
        return true;
    }
    case ScreensaverSwitches::Mode::Run:
        break;
    }
    if (!createFullScreenWindow(instance, title))
        return false;
    // Recorded so end calls ShowCursor(TRUE) once, keeping the display counter balanced.
    ShowCursor(FALSE);
    cursorHidden_ = true;
    screensaverWindow = window_.get();
    return true;
}

void ScreensaverSession::end() {
    if (watch_ != 0) {
        KillTimer(nullptr, watch_);
        watch_ = 0;
    }
    watchedWindow = nullptr;
    if (cursorHidden_) {
        ShowCursor(TRUE);
        cursorHidden_ = false;
    }
    // Destroys the full-screen window if there is one; the preview host window was never owned and
    // is left alone.
    window_.reset();
}

} // namespace lyr::modules
