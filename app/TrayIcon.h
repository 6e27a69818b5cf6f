// The application's one icon in the notification area. The record sent to
// the shell is kept between calls, so what one operation sets stays for the
// next. The icon belongs to the main window, which receives its callback
// message.
#pragma once

#include "common/win/UniqueHandle.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace lyr::app {

class TrayIcon {
  public:
    static constexpr UINT kIconId = 1;
    static constexpr UINT kCallbackMessage = WM_USER + 1;
    // Characters of the tooltip, without the terminating zero.
    static constexpr size_t kTooltipLength = 127;

    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The picture, used by the next show. An owned icon is destroyed when
    // replaced; a shared one (a resource icon) is not.
    void setPicture(HICON shared);
    void setOwnedPicture(win::UniqueHicon owned);
    bool hasPicture() const { return picture_ != nullptr; }

    // Adds the icon for `owner`, or updates it when the shell shows it
    // already; the tooltip is the first kTooltipLength characters of
    // `tooltip`. False when the shell refused.
    bool show(HWND owner, const std::wstring& tooltip);
    // Removes the icon from the notification area; the picture is kept.
    void remove();
    bool shown() const { return shown_; }

  private:
    NOTIFYICONDATAW record_{};
    HICON picture_ = nullptr;
    win::UniqueHicon ownedPicture_;
    bool shown_ = false;
};

} // namespace lyr::app
