/*
 * Helpers for the lock tests that run on this thread's message queue. pumpFor and waitUntil keep
 * dispatching messages while time passes, so windows owned by this thread stay responsive.
 * InputWindow is a topmost popup that records the key and right-button messages reaching it, plus
 * one chosen message kind. pressChord and clickRight inject real input through SendInput and pump
 * afterwards so it arrives before the test checks. ShellStandIn runs windows of the shell's
 * classes on its own thread, which keeps answering while the test thread blocks.
 */
#include "tests/support/LockTestSupport.h"

#include "common/win/WindowProc.h"

#include <algorithm>

namespace kiosklock::test {

// Each char is widened to one wchar_t, so "/build/lock.dll" becomes "Z:/build/lock.dll" and then
// "Z:\build\lock.dll" after make_preferred.
std::filesystem::path unixBuildPath(const char* unixPath) {
    // The build passes Unix paths; Wine shows the Unix root as drive Z:.
    const std::string path = unixPath;
    return std::filesystem::path(L"Z:" + std::wstring(path.begin(), path.end())).make_preferred();
}

void pumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    // The do-while makes a zero time still do one full pass and one 10 ms sleep.
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    } while (std::chrono::steady_clock::now() < end);
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // A condition that already holds returns true without pumping; false comes only after a failed
    // check at or past the deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pumpFor(std::chrono::milliseconds(20));
    }
    return true;
}

#ifdef LYR_KIOSKLOCK_CHILD
LockChild::LockChild(const std::wstring& mode) {
    // The mode follows the quoted path as the child's only argument.
    std::wstring commandLine = L"\"" + unixBuildPath(LYR_KIOSKLOCK_CHILD).wstring() + L"\" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. On
    // failure process_ stays empty and started() is false.
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info)) {
        // Only the process handle is kept.
        CloseHandle(info.hThread);
        process_.reset(info.hProcess);
    }
}

std::optional<DWORD> LockChild::waitForExit(std::chrono::milliseconds timeout) {
    // Pumps while waiting: the stand-in shell windows of this process must
    // keep answering the child.
    const bool ended =
        waitUntil([&] { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }, timeout);
    DWORD code = 0;
    // A timeout leaves the child running; kill or the destructor ends it.
    if (!ended || !GetExitCodeProcess(process_.get(), &code))
        return std::nullopt;
    return code;
}

void LockChild::kill() {
    // A child that already ended is left alone; otherwise it is ended with code 99 and waited on
    // for up to 5 s.
    if (process_ && WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) {
        TerminateProcess(process_.get(), 99);
        WaitForSingleObject(process_.get(), 5000);
    }
}
#endif

namespace {

constexpr wchar_t kInputClass[] = L"KioskLockTestInput";

void registerClass(const wchar_t* name, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    // The result is ignored: registering a name twice fails in RegisterClassW and the first
    // registration stays, so the same class can be requested by every new window.
    RegisterClassW(&wc);
}

} // namespace

InputWindow::InputWindow() {
    registerClass(
        kInputClass,
        lyr::win::windowProc<InputWindow,
                             &lyr::win::attachOwnedWindow<InputWindow, &InputWindow::window_>,
                             &InputWindow::onMessage>);
    // this is the creation parameter given to the window procedure template.
    lyr::win::ownedWindowMade(CreateWindowExW(WS_EX_TOPMOST, kInputClass, L"input",
                                              WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                                              nullptr, GetModuleHandleW(nullptr), this),
                              window_);
    SetForegroundWindow(window_.get());
    SetFocus(window_.get());
    // The 50 ms pump lets the activation and focus messages be handled before a test sends input.
    pumpFor(std::chrono::milliseconds(50));
}

bool InputWindow::got(int virtualKey) const {
    return std::find(received_.begin(), received_.end(), virtualKey) != received_.end();
}

LRESULT InputWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        received_.push_back(static_cast<int>(wParam));
        return 0; // no menu, no Alt+F4 close
    // Swallowing these keeps DefWindowProcW from starting menu handling after an Alt press.
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    case WM_RBUTTONDOWN:
        received_.push_back(VK_RBUTTON);
        return 0;
    default:
        // noted_ of 0 means nothing is noted; only the last kind set by noteMessage is recorded.
        if (message == noted_ && message != 0) {
            notes_.push_back({message, wParam, lParam, InSendMessageEx(nullptr)});
            return 0;
        }
        return DefWindowProcW(window_.get(), message, wParam, lParam);
    }
}

void pressChord(const std::vector<int>& virtualKeys) {
    std::vector<INPUT> inputs;
    auto key = [&](int virtualKey, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(virtualKey);
        // Map type 0 turns the virtual key into its scan code.
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(static_cast<UINT>(virtualKey), 0));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (int virtualKey : virtualKeys)
        key(virtualKey, false);
    for (auto it = virtualKeys.rbegin(); it != virtualKeys.rend(); ++it)
        key(*it, true);
    // One SendInput call keeps the chord's events together. For {Ctrl, Alt, Del} the six events
    // are Ctrl, Alt and Del down, then Del, Alt and Ctrl up.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    pumpFor(std::chrono::milliseconds(150));
}

void clickRight(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // Window (100,100)-(300,250) puts the cursor at (200,175). The button events carry no move
    // flag, so they act at that point.
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(2, inputs, sizeof(INPUT));
    pumpFor(std::chrono::milliseconds(150));
}

ShellStandIn::ShellStandIn() : thread_([this] { run(); }) {
    // Waits up to 5 s for run to publish the windows and the thread id.
    WaitForSingleObject(ready_.get(), 5000);
}

ShellStandIn::~ShellStandIn() {
    // WM_QUIT ends run's GetMessageW loop, so the windows are destroyed on the thread that created
    // them before join returns.
    PostThreadMessageW(threadId_.load(), WM_QUIT, 0, 0);
    thread_.join();
}

void ShellStandIn::run() {
    registerClass(L"Shell_TrayWnd", DefWindowProcW);
    registerClass(L"Start", DefWindowProcW);
    registerClass(L"Progman", DefWindowProcW);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    lyr::win::UniqueHwnd taskbar(CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"",
                                                 WS_POPUP | WS_VISIBLE, 0, 560, 800, 40, nullptr,
                                                 nullptr, instance, nullptr));
    HWND start = CreateWindowExW(0, L"Start", L"Start", WS_CHILD | WS_VISIBLE, 0, 0, 40, 40,
                                 taskbar.get(), nullptr, instance, nullptr);
    lyr::win::UniqueHwnd desktop(CreateWindowExW(WS_EX_TOOLWINDOW, L"Progman", L"Program Manager",
                                                 WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                                 nullptr, instance, nullptr));
    taskbar_ = taskbar.get();
    start_ = start;
    desktop_ = desktop.get();
    MSG message;
    // This call creates the thread's message queue, so a PostThreadMessageW to threadId_ cannot
    // fail for a missing queue.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    threadId_ = GetCurrentThreadId();
    // The handles and id are set before the event, so the constructor reads them only after they
    // are complete.
    SetEvent(ready_.get());
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
}

} // namespace kiosklock::test
