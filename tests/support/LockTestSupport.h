// What the tests of the locking library share: where the built libraries
// are, a window that records the input it receives, stand-ins for the
// shell's windows on a thread of their own, and input sent as a person would.
#pragma once

#include "common/win/UniqueHandle.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kiosklock::test {

std::filesystem::path unixBuildPath(const char* unixPath);
inline std::wstring lockLibraryPath() {
    return unixBuildPath(LYR_KIOSKLOCK_DLL).wstring();
}

// Runs messages of this thread for the given time.
void pumpFor(std::chrono::milliseconds time);
// Polls (pumping) until the condition holds; false when the time ran out.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// tests/kiosklock/LockChild.cpp run with a mode.
class LockChild {
  public:
    explicit LockChild(const std::wstring& mode);
    ~LockChild() { kill(); }
    bool started() const { return static_cast<bool>(process_); }
    // The exit code, or nothing when it did not end in time.
    std::optional<DWORD> waitForExit(std::chrono::milliseconds timeout);
    void kill();

  private:
    lyr::win::UniqueHandle process_;
};

// A foreground window that records the keys and buttons that reach it.
class InputWindow {
  public:
    InputWindow();
    HWND get() const { return window_.get(); }
    // Virtual keys of key-down messages, and 0x02 for right-button presses.
    const std::vector<int>& received() const { return received_; }
    bool got(int virtualKey) const;
    void clear() {
        received_.clear();
        notes_.clear();
    }
    // Messages of other kinds sent to the window: (message, wParam, lParam),
    // and how it came (InSendMessageEx: ISMEX_SEND when the sender waits).
    struct Note {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        DWORD sentAs;
    };
    const std::vector<Note>& notes() const { return notes_; }
    void noteMessage(UINT message) { noted_ = message; }

  private:
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    std::vector<int> received_;
    std::vector<Note> notes_;
    UINT noted_ = 0;
    lyr::win::UniqueHwnd window_;
};

// Presses the keys in order and releases them in reverse, as one SendInput.
void pressChord(const std::vector<int>& virtualKeys);
void clickRight(HWND window);

// Top-level windows of the shell's classes (the taskbar with its Start
// button, the desktop) owned by a thread that keeps pumping, the way the
// shell's own windows answer requests from other processes.
class ShellStandIn {
  public:
    ShellStandIn();
    ~ShellStandIn();
    HWND taskbar() const { return taskbar_; }
    HWND startButton() const { return start_; }
    HWND desktop() const { return desktop_; }
    static bool visible(HWND window) { return IsWindowVisible(window) != FALSE; }

  private:
    void run();
    std::thread thread_;
    std::atomic<DWORD> threadId_{0};
    HWND taskbar_ = nullptr;
    HWND start_ = nullptr;
    HWND desktop_ = nullptr;
    lyr::win::UniqueHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

} // namespace kiosklock::test
