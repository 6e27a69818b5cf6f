// A parent window for stand-in players that records their notifications and
// answers their calls, and a transcript file the players write to.
#pragma once

#include "common/text/Utf.h"
#include "flashhost/FlashNotifications.h"
#include "flashhost/activex/ActiveXKit.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace lyr::test {

class TestParent {
  public:
    // Hidden unless a test looks at what is painted: closing a shown window
    // costs seconds on a display without a window manager.
    explicit TestParent(bool visible = false, int width = 700, int height = 500) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TestParent::proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LyrTestPlayerParent";
        RegisterClassExW(&wc); // again for every parent: "already exists" is fine
        RECT rect{0, 0, width, height};
        AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
        hwnd = CreateWindowExW(
            0, wc.lpszClassName, L"parent", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0,
            rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, this);
    }
    TestParent(const TestParent&) = delete;
    TestParent& operator=(const TestParent&) = delete;
    ~TestParent() {
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }

    RECT client() const {
        RECT r{};
        GetClientRect(hwnd, &r);
        return r;
    }

    HWND hwnd = nullptr;
    std::vector<std::wstring> requests;                        // FlashCall requests, in order
    std::vector<HWND> callers;                                 // the player that sent each
    std::function<void(const flash::FlashCallNotify&)> onCall; // answers; none answers nothing
    std::vector<std::pair<std::wstring, std::wstring>> fsCommands;
    int readyNotices = 0;
    int closeRequests = 0;

  private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<TestParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            switch (header->code) {
            case flash::kNotifyFlashCall: {
                const auto& call = *reinterpret_cast<const flash::FlashCallNotify*>(lParam);
                self->requests.push_back(call.request);
                self->callers.push_back(call.header.hwndFrom);
                if (self->onCall)
                    self->onCall(call);
                return 1;
            }
            case flash::kNotifyFsCommand: {
                const auto& fs = *reinterpret_cast<const flash::FsCommandNotify*>(lParam);
                self->fsCommands.emplace_back(fs.command, fs.args);
                return 0;
            }
            case flash::kNotifyReadyState:
                ++self->readyNotices;
                return 0;
            }
        }
        if (self && message == WM_CLOSE) {
            ++self->closeRequests;
            return 0; // the test decides when the window goes
        }
        if (message == WM_NCDESTROY)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// Dispatches what is queued. A WM_QUIT is put back and ends the round, so a
// test waiting for the player's quit still finds it.
inline void pumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Dispatches messages until `done` holds; gives up after a generous while so
// that a broken player fails the test instead of hanging it.
inline bool pumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 3000 && !done(); ++round) {
        pumpPending();
        if (!done())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

// Points LYR_PLAYER_TRANSCRIPT at a fresh file for the players created while it lives.
class TranscriptFile {
  public:
    TranscriptFile() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("lyr-player-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++counter) + ".txt");
        std::filesystem::remove(path_);
        SetEnvironmentVariableW(L"LYR_PLAYER_TRANSCRIPT", path_.wstring().c_str());
    }
    TranscriptFile(const TranscriptFile&) = delete;
    TranscriptFile& operator=(const TranscriptFile&) = delete;
    ~TranscriptFile() {
        SetEnvironmentVariableW(L"LYR_PLAYER_TRANSCRIPT", nullptr);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    void clear() const {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    // The lines, without their line feeds.
    std::vector<std::string> lines() const {
        std::ifstream in(path_, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // The lines without the player number in front.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const std::string& line : lines())
            out.push_back(line.substr(line.find('\t') + 1));
        return out;
    }
    bool has(const std::string& event) const { return indexOf(event) >= 0; }
    // Position of the event among the events, or -1.
    long indexOf(const std::string& event) const {
        auto all = events();
        auto at = std::find(all.begin(), all.end(), event);
        return at == all.end() ? -1 : long(at - all.begin());
    }

  private:
    std::filesystem::path path_;
};

// Answers a FlashCall from the parent's WM_NOTIFY handler, as a form does.
inline HRESULT answerFlashCall(const flash::FlashCallNotify& call, const std::wstring& answer) {
    flash::FlashHost* player = flash::playerHost(call.header.hwndFrom);
    return player ? player->setReturnValue(answer) : E_FAIL;
}

inline std::string utf8(const std::wstring& text) {
    return lyr::text::wideToUtf8(text);
}

} // namespace lyr::test
