// The application's one icon in the notification area. The record sent to
// the shell is kept between calls, so what one operation sets stays for the
// next (a tooltip change keeps the picture, a balloon sends its fields only).
// The icon belongs to the main window, which receives its callback message.
#pragma once

#include "common/win/UniqueHandle.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace lyr::app {

// The balloon icon of a kind text: "info", "error" and "warning" exactly;
// anything else shows none.
DWORD balloonIconOf(const std::wstring& kind);

class TrayIcon {
  public:
    static constexpr UINT kIconId = 1;
    static constexpr UINT kCallbackMessage = WM_USER + 1;
    // Characters of each text, without the terminating zero.
    static constexpr size_t kTooltipLength = 127;
    static constexpr size_t kBalloonTitleLength = 63;
    static constexpr size_t kBalloonTextLength = 255;

    // How the record reaches the shell: Shell_NotifyIconW, or a recorder in tests.
    using Shell = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);

    explicit TrayIcon(Shell shell = Shell_NotifyIconW);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The picture, used by the next add or show. An owned icon is destroyed
    // when replaced; a shared one (a resource icon) is not.
    void setPicture(HICON shared);
    void setOwnedPicture(win::UniqueHicon owned);
    bool hasPicture() const { return picture_ != nullptr; }

    // Adds the icon with the picture for `owner`, without a tooltip.
    bool add(HWND owner);
    // Adds the icon for `owner`, or updates it when the shell shows it
    // already, with the picture and the tooltip last set. False when the
    // shell refused.
    bool show(HWND owner);
    // Takes `owned` as the picture and sends it.
    bool replacePicture(win::UniqueHicon owned);
    bool setTooltip(const std::wstring& tooltip);
    bool showBalloon(const std::wstring& title, const std::wstring& text, const std::wstring& kind,
                     UINT timeoutMs);
    // Removes the icon from the notification area; the picture is kept.
    void remove();
    bool shown() const { return shown_; }

    const NOTIFYICONDATAW& record() const { return record_; }

  private:
    bool send(DWORD message);
    void own(HWND owner);

    Shell shell_;
    NOTIFYICONDATAW record_{};
    HICON picture_ = nullptr;
    win::UniqueHicon ownedPicture_;
    bool shown_ = false;
};

} // namespace lyr::app
