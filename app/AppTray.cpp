// The application's tray icon operations, offered to extension modules
// through the form interface, and what the shell reports about the icon to
// the main form's window.
#include "app/ProjectorApp.h"

#include "common/win/IconPicture.h"
#include "forms/Form.h"
#include "resources/ResourceIds.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lyr::app {
namespace {

// The notification area shows small icons.
win::UniqueHicon iconOfFile(std::span<const std::uint8_t> file) {
    return win::iconFromFile(file, GetSystemMetrics(SM_CXSMICON));
}

std::vector<std::uint8_t> fileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The project's own icon when it carries one that loads, else the
// executable's.
void ProjectorApp::showTrayIcon() {
    HWND window = mainWindow();
    if (!window)
        return;
    if (!tray_.hasPicture()) {
        if (const auto custom = settings_.trayIconContent())
            tray_.setOwnedPicture(iconOfFile(*custom));
        if (!tray_.hasPicture())
            tray_.setPicture(LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP)));
    }
    tray_.add(window);
}

void ProjectorApp::removeTrayIcon() {
    tray_.remove();
}

// A file that is no icon leaves the entry without a picture: the change is
// still sent, as the caller asked for it.
void ProjectorApp::setTrayIcon(const std::wstring& iconPath) {
    if (!mainWindow())
        return;
    tray_.replacePicture(iconOfFile(fileBytes(iconPath)));
}

void ProjectorApp::setTrayTooltip(const std::wstring& tooltip) {
    if (mainWindow())
        tray_.setTooltip(tooltip);
}

void ProjectorApp::showBalloon(const std::wstring& title, const std::wstring& text,
                               const std::wstring& kind, int timeoutMs, const std::wstring& tag) {
    if (!mainWindow())
        return;
    balloonTag_ = tag;
    tray_.showBalloon(title, text, kind, static_cast<UINT>(timeoutMs < 0 ? 0 : timeoutMs));
}

void ProjectorApp::trayNotification(WPARAM iconId, LPARAM mouseMessage) {
    HWND window = mainWindow();
    if (iconId != TrayIcon::kIconId || !window)
        return;
    switch (mouseMessage) {
    case WM_RBUTTONDOWN:
    case WM_CONTEXTMENU: {
        POINT at{};
        GetCursorPos(&at);
        menus_.showTray(window, at);
        break;
    }
    case WM_LBUTTONDBLCLK:
        SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    default:
        break;
    }
}

} // namespace lyr::app
