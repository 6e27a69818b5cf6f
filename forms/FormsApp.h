// What a form needs from the application that owns it. The application
// implements this once (ProjectorApp); tests implement it with a small fake.
// Every form is given it at construction; it must outlive the forms.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lyr {
class RuntimeRegistry;
}

namespace lyr::flash {
class FlashKit;
}

namespace lyr::forms {

class ApplicationMenus;
class Form;

// Start modes of the application.
inline constexpr int kStartModeScreensaver = 1;
inline constexpr int kStartModeKiosk = 2;

class FormsApp {
  public:
    virtual ~FormsApp() = default;

    // The executable's instance handle.
    virtual HINSTANCE moduleInstance() const = 0;
    // 1 screensaver, 2 kiosk, 0 neither.
    virtual int startMode() const = 0;
    // The process's current directory, read at the moment of the call; no
    // trailing backslash unless it is a drive root; empty when unknown.
    virtual std::wstring currentDirectory() const = 0;
    // The per-run folder that receives the files of older movies.
    virtual std::wstring workspaceDirectory() const = 0;
    // Bytes of the executable's "BIN" resource of that id, valid for the whole
    // run (137 is the bridge movie). Nothing when missing.
    virtual std::optional<std::span<const std::uint8_t>> resourceBytes(int id) const = 0;
    // The player kit, with the player code already loaded; it must outlive
    // every form (each form adds a resource handler to it).
    virtual flash::FlashKit& flashKit() = 0;
    // The form of id 0, or null.
    virtual Form* mainForm() const = 0;
    // The registry that answers the movies' commands; its polling is stopped
    // and it is shut down when the main form's window is destroyed.
    virtual RuntimeRegistry& registry() = 0;

    // Shows the splash picture for the main form, whose window exists but whose
    // player does not yet, and returns when the splash has ended.
    virtual void showSplash(Form& mainForm) = 0;

    // The application-wide minimise (the main form's minimise system command).
    virtual void minimizeApplication(int formId) = 0;
    // The tray icon's callback message, received by the main form.
    virtual void trayNotification(WPARAM iconId, LPARAM mouseMessage) = 0;
    // The tag of the last balloon shown: the movie function called when the
    // user clicks a balloon.
    virtual std::wstring balloonTag() const = 0;
    // The form's context menu at a point in screen coordinates.
    virtual void showContextMenu(Form& form, POINT screenPoint) = 0;
    // The tray and context menus every form adds items to.
    virtual ApplicationMenus& applicationMenus() = 0;

    // The tray icon, offered to extension modules through the form interface.
    virtual void showTrayIcon() = 0;
    virtual void removeTrayIcon() = 0;
    virtual void setTrayIcon(const std::wstring& iconPath) = 0;
    virtual void setTrayTooltip(const std::wstring& tooltip) = 0;
    virtual void showBalloon(const std::wstring& title, const std::wstring& text,
                             const std::wstring& kind, int timeoutMs, const std::wstring& tag) = 0;

    // The result a modal form hands back (the Application module keeps it).
    virtual void clearModalResult() = 0;
    virtual std::wstring modalResult() const = 0;

    // Two application-wide texts kept for extension modules, "normal" at start.
    virtual std::wstring& applicationTextA() = 0;
    virtual std::wstring& applicationTextB() = 0;
};

} // namespace lyr::forms
