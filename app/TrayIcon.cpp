#include "app/TrayIcon.h"

#include <cwchar>

namespace lyr::app {

TrayIcon::TrayIcon() {
    record_.cbSize = sizeof record_;
    record_.uID = kIconId;
    record_.uCallbackMessage = kCallbackMessage;
}

TrayIcon::~TrayIcon() {
    remove();
}

void TrayIcon::setPicture(HICON shared) {
    picture_ = shared;
    ownedPicture_.reset();
}

void TrayIcon::setOwnedPicture(win::UniqueHicon owned) {
    picture_ = owned.get();
    ownedPicture_ = std::move(owned);
}

bool TrayIcon::show(HWND owner, const std::wstring& tooltip) {
    record_.hWnd = owner;
    record_.hIcon = picture_;
    const size_t length = tooltip.size() < kTooltipLength ? tooltip.size() : kTooltipLength;
    wmemcpy(record_.szTip, tooltip.c_str(), length);
    record_.szTip[length] = L'\0';
    record_.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    // An icon the shell no longer shows is added again rather than modified.
    const DWORD action = shown_ ? NIM_MODIFY : NIM_ADD;
    if (!Shell_NotifyIconW(action, &record_))
        return false;
    shown_ = true;
    return true;
}

void TrayIcon::remove() {
    if (!shown_)
        return;
    Shell_NotifyIconW(NIM_DELETE, &record_);
    shown_ = false;
}

} // namespace lyr::app
