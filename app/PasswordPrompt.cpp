#include "app/PasswordPrompt.h"

#include "common/win/UniqueHandle.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

namespace lyr::app {
namespace {

struct PromptState {
    const std::wstring* title;
    std::wstring typed;
};

// Overwrites a secret before its memory is given back.
void wipe(std::wstring& text) {
    if (!text.empty()) {
        SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    }
    text.clear();
}

INT_PTR promptMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<PromptState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, state->title->c_str());
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id != IDOK && id != IDCANCEL) {
            break;
        }
        auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // As long as the edit box holds, however long that is.
        HWND edit = GetDlgItem(dialog, IDC_PASSWORD_EDIT);
        wipe(state->typed);
        state->typed.resize(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1);
        const int copied =
            GetWindowTextW(edit, state->typed.data(), static_cast<int>(state->typed.size()));
        state->typed.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
        EndDialog(dialog, id);
        return TRUE;
    }
    default:
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK promptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        return promptMessage(dialog, message, wParam, lParam);
    } catch (...) {
        // No room for the typed text: the prompt ends as if cancelled, and
        // whatever was copied is wiped on the way out.
        if (auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER)))
            wipe(state->typed);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
}

} // namespace

bool runPasswordPrompt(HINSTANCE instance, const std::wstring& title,
                       const std::wstring& expected) {
    // The dialog's edit box and buttons are the common controls' (the
    // manifest asks for their version 6): they are made ready here, the first
    // place the runtime shows them.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    PromptState state{&title, {}};
    const auto wiped = win::scopeExit([&state] { wipe(state.typed); });
    INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PASSWORD), GetDesktopWindow(),
                                     promptProc, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK)
        return false;
    const bool match = state.typed == expected;
    wipe(state.typed);
    if (!match) {
        MessageBoxW(GetDesktopWindow(), L"Password is incorrect!", title.c_str(), MB_OK);
    }
    return match;
}

} // namespace lyr::app
