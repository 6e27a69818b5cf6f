#include "app/TrayIcon.h"

#include <algorithm>
#include <cwchar>

namespace lyr::app {
namespace {

// Copies at most `limit` characters and the terminating zero.
template <size_t N> void putText(wchar_t (&field)[N], const std::wstring& text, size_t limit) {
    static_assert(N > 0);
    const size_t length = std::min({text.size(), limit, N - 1});
    wmemcpy(field, text.c_str(), length);
    field[length] = L'\0';
}

} // namespace

DWORD balloonIconOf(const std::wstring& kind) {
    if (kind == L"info")
        return NIIF_INFO;
    if (kind == L"error")
        return NIIF_ERROR;
    if (kind == L"warning")
        return NIIF_WARNING;
    return NIIF_NONE;
}

TrayIcon::TrayIcon(Shell shell) : shell_(shell) {
    // The record with the balloon fields and nothing newer, so the shell
    // reads no field this code never sets.
    record_.cbSize = NOTIFYICONDATAW_V2_SIZE;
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

void TrayIcon::own(HWND owner) {
    record_.hWnd = owner;
    record_.uID = kIconId;
    record_.uCallbackMessage = kCallbackMessage;
}

bool TrayIcon::send(DWORD message) {
    if (!shell_(message, &record_))
        return false;
    if (message == NIM_ADD)
        shown_ = true;
    else if (message == NIM_DELETE)
        shown_ = false;
    return true;
}

bool TrayIcon::add(HWND owner) {
    own(owner);
    record_.hIcon = picture_;
    record_.szTip[0] = L'\0';
    record_.uFlags = NIF_ICON | NIF_MESSAGE;
    return send(NIM_ADD);
}

bool TrayIcon::show(HWND owner) {
    own(owner);
    record_.hIcon = picture_;
    record_.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    // An icon the shell no longer shows is added again rather than modified.
    return send(shown_ ? NIM_MODIFY : NIM_ADD);
}

bool TrayIcon::replacePicture(win::UniqueHicon owned) {
    setOwnedPicture(std::move(owned));
    record_.hIcon = picture_;
    // Not the flags of the last call: after a balloon those are the
    // balloon's alone, and would show it again instead.
    record_.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    return send(NIM_MODIFY);
}

bool TrayIcon::setTooltip(const std::wstring& tooltip) {
    putText(record_.szTip, tooltip, kTooltipLength);
    record_.uFlags = NIF_TIP | NIF_ICON | NIF_MESSAGE;
    return send(NIM_MODIFY);
}

bool TrayIcon::showBalloon(const std::wstring& title, const std::wstring& text,
                           const std::wstring& kind, UINT timeoutMs) {
    record_.uFlags = NIF_INFO;
    record_.dwInfoFlags = balloonIconOf(kind);
    record_.uTimeout = timeoutMs;
    putText(record_.szInfoTitle, title, kBalloonTitleLength);
    putText(record_.szInfo, text, kBalloonTextLength);
    return send(NIM_MODIFY);
}

void TrayIcon::remove() {
    if (shown_)
        send(NIM_DELETE);
}

} // namespace lyr::app
