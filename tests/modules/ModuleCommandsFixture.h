// The built-in modules registered as the application registers them, against
// the fake application and recording forms: a command is called the way the
// registry calls it, and its answer and the calls it made are read back.
#pragma once

#include "bridge/RuntimeRegistry.h"
#include "common/win/UniqueHandle.h"
#include "modules/BuiltInModules.h"
#include "payload/ProjectSettings.h"
#include "sdk/RuntimeModule.h"
#include "tests/support/FakeModulesApp.h"
#include "tests/support/RecordingForm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::test {

using Calls = std::vector<std::wstring>;

class ModuleCommands : public ::testing::Test {
  protected:
    // Registers the modules for a project of that start mode; the main form
    // (id 0) and the calling form (id 3) are in the registry.
    void start(int startMode = payload::kStartNormal) {
        app.registry().addForm(main.getId(), &main);
        app.registry().addForm(caller.getId(), &caller);
        app.main = &main;
        app.nextId = 4;
        ASSERT_TRUE(modules.registerAll(app, startMode));
    }

    // The answer of a command named in full ("lyr.Application.createForm"),
    // called by `form` (the calling form unless given). A missing module or
    // method fails the test.
    std::wstring call(std::wstring_view command, const ArgumentList& arguments = {},
                      FormInterface* form = nullptr) {
        const size_t dot = command.rfind(L'.');
        RuntimeModule* module = app.registry().findModule(command.substr(0, dot));
        ModuleMethod* method = module ? module->findMethod(command.substr(dot + 1)) : nullptr;
        if (method == nullptr) {
            ADD_FAILURE() << "no command " << std::string(command.begin(), command.end());
            return L"<missing>";
        }
        return method->invoke(form ? form : &caller, arguments);
    }

    void clearCalls() {
        app.calls.clear();
        main.calls.clear();
        caller.calls.clear();
    }

    // A real top-level window for the main form, counting the close requests
    // it receives (it does not close).
    HWND giveMainAWindow(DWORD style = WS_OVERLAPPEDWINDOW) {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &countingProcedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = kWindowClass;
            return RegisterClassW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        mainWindow.reset(CreateWindowExW(0, kWindowClass, L"main", style, 40, 50, 320, 240, nullptr,
                                         nullptr, GetModuleHandleW(nullptr), &closeRequests));
        main.window = mainWindow.get();
        return mainWindow.get();
    }

    // Runs the thread's messages until `done` holds; false after `timeout`.
    template <typename Done>
    static bool pumpUntil(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        return true;
    }

    FakeModulesApp app;
    RecordingForm main{0, L"main"};
    RecordingForm caller{3, L"about"};
    int closeRequests = 0;
    win::UniqueHwnd mainWindow;
    // Last: the modules (and the timers' window) go before what they refer to.
    modules::BuiltInModules modules;

  private:
    static constexpr wchar_t kWindowClass[] = L"LYRMODULETESTMAIN";

    static LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        if (message == WM_CLOSE) {
            ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

} // namespace lyr::test
