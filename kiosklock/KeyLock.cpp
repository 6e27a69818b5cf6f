#include "kiosklock/KeyLock.h"

#include "common/win/UniqueHandle.h"
#include "kiosklock/EntryPoints.h"
#include "kiosklock/KeyRules.h"
#include "kiosklock/SrwGuard.h"

#include <windows.h>

namespace kiosklock::keys {
namespace {

// Thread messages of the hook thread. Work that may block (telling a window,
// injecting a mapped key) is posted here by the hook procedures, which must
// return at once.
constexpr UINT kNotifyMessage = WM_APP + 1; // wParam: key | modifiers << 16, lParam: window
constexpr UINT kInjectMessage = WM_APP + 2; // wParam: scan code, lParam: 1 for a release
// dwExtraInfo of the keys this library injects, so its hook lets them pass.
constexpr ULONG_PTR kInjectedMark = 0x4B4C4F43;
constexpr DWORD kStopTimeoutMs = 5000;

SRWLOCK g_stateLock = SRWLOCK_INIT;
KeyRules g_rules;
ModifierState g_modifiers;
UINT g_sendMessage = 0;
UINT g_postMessage = 0;
KeyCallback g_callback = nullptr;

// Starting and stopping the thread are serialised apart from the state, which
// the hook procedures need while a stop waits for them.
SRWLOCK g_threadLock = SRWLOCK_INIT;
lyr::win::UniqueHandle g_thread;
DWORD g_threadId = 0;

HWND windowOf(std::int32_t value) {
    return static_cast<HWND>(LongToHandle(value));
}

void postToHookThread(UINT message, WPARAM wParam, LPARAM lParam) {
    PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
}

// Decides one event on the hook thread; true swallows it.
bool swallow(int virtualKey, bool down, int scancode, bool injectedByUs) {
    SrwGuard guard(g_stateLock);
    g_modifiers.onKey(virtualKey, down);
    if (injectedByUs)
        return false;
    if (scancode != 0) {
        if (auto target = g_rules.mappedScancode(scancode)) {
            if (*target != 0)
                postToHookThread(kInjectMessage, static_cast<WPARAM>(*target), down ? 0 : 1);
            return true;
        }
    }
    const int held = g_modifiers.heldFor(
        virtualKey, down, [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; });
    const auto rule = g_rules.onEvent(virtualKey, down, held);
    if (!rule)
        return false;
    if (down) {
        const WPARAM what = static_cast<WPARAM>(rule->virtualKey & 0xFFFF) |
                            (static_cast<WPARAM>(rule->modifiers & 0xFFFF) << 16);
        postToHookThread(kNotifyMessage, what, static_cast<LPARAM>(rule->window));
    }
    return true;
}

LRESULT CALLBACK keyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
        const bool ours = (info->flags & LLKHF_INJECTED) != 0 && info->dwExtraInfo == kInjectedMark;
        const int scancode = static_cast<int>(info->scanCode & 0xFF) |
                             ((info->flags & LLKHF_EXTENDED) != 0 ? 0xE000 : 0);
        if (swallow(static_cast<int>(info->vkCode), down, scancode, ours))
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The button a mouse message is about, and whether it is a press; 0 for moves
// and wheels.
int buttonOf(WPARAM message, const MSLLHOOKSTRUCT& info, bool& down) {
    down = false;
    switch (message) {
    case WM_LBUTTONDOWN:
        down = true;
        [[fallthrough]];
    case WM_LBUTTONUP:
        return vk::kLButton;
    case WM_RBUTTONDOWN:
        down = true;
        [[fallthrough]];
    case WM_RBUTTONUP:
        return vk::kRButton;
    case WM_MBUTTONDOWN:
        down = true;
        [[fallthrough]];
    case WM_MBUTTONUP:
        return vk::kMButton;
    case WM_XBUTTONDOWN:
        down = true;
        [[fallthrough]];
    case WM_XBUTTONUP:
        return HIWORD(info.mouseData) == XBUTTON1 ? vk::kXButton1 : vk::kXButton2;
    default:
        return 0;
    }
}

LRESULT CALLBACK mouseProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        bool down = false;
        const int button = buttonOf(wParam, *info, down);
        if (button != 0 && swallow(button, down, 0, false))
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void notify(WPARAM what, LPARAM windowValue) {
    UINT sendMessage = 0;
    UINT postMessage = 0;
    KeyCallback callback = nullptr;
    {
        SrwGuard guard(g_stateLock);
        sendMessage = g_sendMessage;
        postMessage = g_postMessage;
        callback = g_callback;
    }
    const auto virtualKey = static_cast<int>(LOWORD(what));
    const auto modifiers = static_cast<int>(HIWORD(what));
    HWND window = windowOf(static_cast<std::int32_t>(windowValue));
    // Sent without waiting for the window: this thread answers the hooks,
    // which the system removes when they stall, and a busy host must not
    // hold it. The window still gets the message ahead of its posted ones.
    if (window != nullptr && sendMessage != 0)
        SendNotifyMessageW(window, sendMessage, static_cast<WPARAM>(virtualKey), modifiers);
    if (window != nullptr && postMessage != 0)
        PostMessageW(window, postMessage, static_cast<WPARAM>(virtualKey), modifiers);
    if (callback != nullptr)
        callback(virtualKey, modifiers);
}

void inject(int scancode, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    // The system reads the scan code; Wine takes the virtual key as given.
    input.ki.wVk =
        static_cast<WORD>(MapVirtualKeyW(static_cast<UINT>(scancode), MAPVK_VSC_TO_VK_EX));
    input.ki.wScan = static_cast<WORD>(scancode & 0xFF);
    input.ki.dwFlags = KEYEVENTF_SCANCODE | (release ? KEYEVENTF_KEYUP : 0) |
                       ((scancode & 0xFF00) == 0xE000 ? KEYEVENTF_EXTENDEDKEY : 0);
    input.ki.dwExtraInfo = kInjectedMark;
    SendInput(1, &input, sizeof input);
}

// Modifiers already held when the hooks start were pressed unseen.
void seedModifiers() {
    static constexpr int kKeys[] = {vk::kLShift, vk::kRShift, vk::kLControl, vk::kRControl,
                                    vk::kLMenu,  vk::kRMenu,  vk::kLWin,     vk::kRWin};
    SrwGuard guard(g_stateLock);
    g_modifiers.clear();
    for (int key : kKeys) {
        if ((GetAsyncKeyState(key) & 0x8000) != 0)
            g_modifiers.onKey(key, true);
    }
}

struct ThreadStart {
    lyr::win::UniqueHandle ready{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool hooked = false;
};

void runHooks(ThreadStart& start, HMODULE self) {
    MSG message;
    // A thread gets its message queue on its first message call; the starter
    // may post as soon as `ready` is set.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    seedModifiers();
    lyr::win::UniqueHhook keyboard(SetWindowsHookExW(WH_KEYBOARD_LL, keyboardProc, self, 0));
    lyr::win::UniqueHhook mouse(SetWindowsHookExW(WH_MOUSE_LL, mouseProc, self, 0));
    start.hooked = keyboard && mouse;
    const bool hooked = start.hooked;
    SetEvent(start.ready.get()); // `start` belongs to the starter from here on
    if (!hooked)
        return;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd != nullptr) {
            DispatchMessageW(&message);
        } else if (message.message == kNotifyMessage) {
            notify(message.wParam, message.lParam);
        } else if (message.message == kInjectMessage) {
            inject(static_cast<int>(message.wParam), message.lParam != 0);
        }
    }
}

DWORD WINAPI hookThread(void* parameter) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&hookThread), &self);
    runHooks(*static_cast<ThreadStart*>(parameter), self);
    // Drops the thread's own reference without returning into the library.
    FreeLibraryAndExitThread(self, 0);
}

bool startThread() {
    SrwGuard guard(g_threadLock);
    if (g_thread)
        return true;
    ThreadStart start;
    if (!start.ready)
        return false;
    DWORD id = 0;
    lyr::win::UniqueHandle thread(CreateThread(nullptr, 0, hookThread, &start, 0, &id));
    if (!thread)
        return false;
    WaitForSingleObject(start.ready.get(), INFINITE);
    if (!start.hooked) {
        WaitForSingleObject(thread.get(), kStopTimeoutMs);
        return false;
    }
    g_thread = std::move(thread);
    g_threadId = id;
    return true;
}

void stopThread() {
    SrwGuard guard(g_threadLock);
    if (!g_thread)
        return;
    PostThreadMessageW(g_threadId, WM_QUIT, 0, 0);
    // A callback that ends the lock runs on the hook thread: it cannot wait
    // for itself, and the thread ends once the callback has returned.
    if (GetCurrentThreadId() != g_threadId)
        WaitForSingleObject(g_thread.get(), kStopTimeoutMs);
    g_thread.reset();
    g_threadId = 0;
}

// Starts or stops the thread to match the rules.
int settleThread() {
    bool needed = false;
    {
        SrwGuard guard(g_stateLock);
        needed = !g_rules.empty();
    }
    if (!needed) {
        stopThread();
        return 1;
    }
    return startThread() ? 1 : 0;
}

} // namespace

int disableKey(std::int32_t window, int virtualKey, int modifiers, bool disable) {
    {
        SrwGuard guard(g_stateLock);
        g_rules.set(virtualKey, modifiers, window, disable);
    }
    if (settleThread() != 0)
        return 1;
    SrwGuard guard(g_stateLock);
    g_rules.set(virtualKey, modifiers, 0, false);
    return 0;
}

bool isKeyDisabled(int virtualKey, int modifiers) {
    SrwGuard guard(g_stateLock);
    return g_rules.isDisabled(virtualKey, modifiers);
}

int disabledKey(int index) {
    if (index < 0)
        return -1;
    SrwGuard guard(g_stateLock);
    const auto rule = g_rules.at(static_cast<std::size_t>(index));
    if (!rule)
        return -1;
    return (rule->virtualKey & 0xFFFF) | ((rule->modifiers & 0x7FFF) << 16);
}

int setSendMessage(int message) {
    SrwGuard guard(g_stateLock);
    return static_cast<int>(std::exchange(g_sendMessage, static_cast<UINT>(message)));
}

int setPostMessage(int message) {
    SrwGuard guard(g_stateLock);
    return static_cast<int>(std::exchange(g_postMessage, static_cast<UINT>(message)));
}

std::intptr_t setCallback(std::intptr_t callback) {
    SrwGuard guard(g_stateLock);
    return reinterpret_cast<std::intptr_t>(
        std::exchange(g_callback, reinterpret_cast<KeyCallback>(callback)));
}

int mapScancode(int from, int to) {
    {
        SrwGuard guard(g_stateLock);
        g_rules.mapScancode(from, to);
    }
    return settleThread();
}

void releaseAll() {
    {
        SrwGuard guard(g_stateLock);
        g_rules.clear();
    }
    stopThread();
}

void forgetNotifications() {
    SrwGuard guard(g_stateLock);
    g_sendMessage = 0;
    g_postMessage = 0;
    g_callback = nullptr;
}

} // namespace kiosklock::keys
