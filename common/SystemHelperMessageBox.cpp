#include "common/SystemHelper.h"

#include "common/win/UniqueHandle.h"

namespace lyr {

UINT messageBoxStyle(int typeCode) {
    UINT style = 0;
    switch (typeCode & 0xFF) {
    case MessageBoxType::IconQuestion:
        style |= MB_ICONQUESTION;
        break;
    case MessageBoxType::IconError:
        style |= MB_ICONERROR;
        break;
    case MessageBoxType::IconInformation:
        style |= MB_ICONINFORMATION;
        break;
    case MessageBoxType::IconWarning:
        style |= MB_ICONWARNING;
        break;
    default:
        break;
    }
    switch (typeCode & 0xFF00) {
    case MessageBoxType::OkCancel:
    case MessageBoxType::AbortIgnore:
        style |= MB_OKCANCEL;
        break;
    case MessageBoxType::RetryCancel:
        style |= MB_RETRYCANCEL;
        break;
    case MessageBoxType::YesNo:
        style |= MB_YESNO;
        break;
    case MessageBoxType::YesNoCancel:
        style |= MB_YESNOCANCEL;
        break;
    default:
        style |= MB_OK;
        break;
    }
    return style;
}

int messageBoxAnswer(int typeCode, int result) {
    if ((typeCode & 0xFF00) == MessageBoxType::AbortIgnore) {
        if (result == IDOK)
            return MessageBoxAnswer::Abort;
        if (result == IDCANCEL)
            return MessageBoxAnswer::Ignore;
        return MessageBoxAnswer::Other;
    }
    // A box with a single OK button answers OK however it is dismissed, as on
    // Windows; some implementations report closing it as Cancel.
    if ((messageBoxStyle(typeCode) & MB_TYPEMASK) == MB_OK && result == IDCANCEL)
        return MessageBoxAnswer::Ok;
    switch (result) {
    case IDABORT:
        return MessageBoxAnswer::Abort;
    case IDCANCEL:
        return MessageBoxAnswer::Cancel;
    case IDIGNORE:
        return MessageBoxAnswer::Ignore;
    case IDNO:
        return MessageBoxAnswer::No;
    case IDOK:
        return MessageBoxAnswer::Ok;
    case IDRETRY:
        return MessageBoxAnswer::Retry;
    case IDYES:
        return MessageBoxAnswer::Yes;
    default:
        return MessageBoxAnswer::Other;
    }
}

namespace {

// Relabels the OK and Cancel buttons of the message box as it is activated.
// Only dialog-class windows are touched: another window of this thread that
// happens to be activated while the box is open keeps its buttons.
LRESULT CALLBACK abortIgnoreHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        if (GetClassNameW(box, className, int(std::size(className))) &&
            lstrcmpW(className, L"#32770") == 0) {
            if (HWND ok = GetDlgItem(box, IDOK))
                SetWindowTextW(ok, L"&Abort");
            if (HWND cancel = GetDlgItem(box, IDCANCEL))
                SetWindowTextW(cancel, L"&Ignore");
        }
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int SystemHelper::messageBox(const std::wstring& text, const std::wstring& caption, int typeCode,
                             HWND owner) const {
    // One hook per box: a box opened while another waits gets a hook of its
    // own, and each is removed when its box returns.
    win::UniqueHhook hook;
    if ((typeCode & 0xFF00) == MessageBoxType::AbortIgnore)
        hook.reset(SetWindowsHookExW(WH_CBT, abortIgnoreHook, nullptr, GetCurrentThreadId()));
    int result = MessageBoxW(owner ? owner : GetDesktopWindow(), text.c_str(), caption.c_str(),
                             messageBoxStyle(typeCode));
    hook.reset();
    return messageBoxAnswer(typeCode, result);
}

} // namespace lyr
