// The one application object: it owns the project settings read from the
// payload, the workspace directory, the menus and the forms, and runs
// start-up, the main loop and shutdown on the user-interface thread.
#pragma once

#include "app/SplashWindow.h"
#include "app/TrayIcon.h"
#include "common/win/UniqueHandle.h"
#include "flashhost/FlashHost.h"
#include "forms/ApplicationMenus.h"
#include "forms/FormList.h"
#include "forms/FormsApp.h"
#include "modules/kiosk/KioskLibrary.h"
#include "modules/BuiltInModules.h"
#include "modules/screensaver/ScreensaverSession.h"
#include "payload/ExecutableOptions.h"
#include "payload/ProjectSettings.h"

#include <windows.h>
#include <shobjidl.h>
#include <sapi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lyr::app {

class ProjectorApp final : public forms::FormsApp {
  public:
    // Constructed on first use; destroyed at process exit.
    static ProjectorApp& instance();

    ProjectorApp(const ProjectorApp&) = delete;
    ProjectorApp& operator=(const ProjectorApp&) = delete;

    // Start-up. False ends the process with -1.
    bool init(HINSTANCE instance, HWND screensaverWindow);
    // The main message loop; returns when the program is to end.
    void runMessageLoop();
    // Safe to run more than once.
    void shutdown();

    // True when start-up made a main form, so there is something to run.
    bool hasMainForm() const { return forms_.mainForm() != nullptr; }

    int exitCode() const { return exitCode_; }
    void setExitCode(int code) { exitCode_ = code; }
    void exitWithCode(int code);
    void setTopmost(bool on);
    void setTitle(const std::wstring& title);
    const std::wstring& title() const { return title_; }

    // A form made by the movie's createForm.
    bool createFormAtRunTime(const forms::RuntimeFormRequest& request);
    // Hides the form of that id and takes it out of the registry now, and
    // closes it for good once the command asking has returned (the caller's
    // own player may be the one going). Not for the main form.
    void deleteFormSoon(int id);
    forms::FormList& forms() { return forms_; }

    // --- FormsApp ---
    HINSTANCE moduleInstance() const override { return instance_; }
    // 1 screensaver, 2 kiosk, 0 neither.
    int startMode() const override;
    std::wstring currentDirectory() const override;
    std::wstring workspaceDirectory() const override { return workspace_; }
    std::optional<std::span<const std::uint8_t>> resourceBytes(int id) const override;
    flash::FlashKit& flashKit() override { return *kit_; }
    forms::Form* mainForm() const override { return forms_.mainForm(); }
    RuntimeRegistry& registry() override;
    void showSplash(forms::Form& mainForm) override;
    void minimizeApplication(int formId) override;
    // Restores every form, then tells the main form's movie.
    void restoreAllForms();
    // Whether minimising hides the application in the notification area.
    void setMinimizeToTray(bool on) { minimizeToTray_ = on; }
    void trayNotification(WPARAM iconId, LPARAM mouseMessage) override;
    std::wstring balloonTag() const override { return balloonTag_; }
    void showContextMenu(forms::Form& form, POINT screenPoint) override;
    forms::ApplicationMenus& applicationMenus() override { return menus_; }
    void showTrayIcon() override;
    void removeTrayIcon() override;
    void setTrayIcon(const std::wstring& iconPath) override;
    void setTrayTooltip(const std::wstring& tooltip) override;
    void showBalloon(const std::wstring& title, const std::wstring& text, const std::wstring& kind,
                     int timeoutMs, const std::wstring& tag) override;
    void clearModalResult() override { modalResult_.clear(); }
    std::wstring modalResult() const override { return modalResult_; }
    void setModalResult(const std::wstring& result) { modalResult_ = result; }
    std::wstring& applicationTextA() override { return applicationTextA_; }
    std::wstring& applicationTextB() override { return applicationTextB_; }

    std::wstring executablePath() const;
    std::wstring executableFileName() const;
    // The current directory as it was at start-up.
    const std::wstring& startDirectory() const { return currentDirectory_; }
    const std::vector<std::wstring>& extensionModuleFiles() const { return extensionFiles_; }

    std::wstring globalVariable(const std::wstring& name) const;
    std::wstring secureValue(const std::wstring& name) const;

    const payload::ProjectSettings& settings() const { return settings_; }
    // Writes the BIN 140 locking library into the workspace and binds it
    // (kiosk projects, once); null when that fails.
    const kiosklock::Binding* prepareKioskLibrary();
    flash::FlashKit* playerKit() const { return kit_.get(); }
    // Made on first use; null when the system has none.
    ITaskbarList* taskbarList();
    ISpVoice* speechVoice();

  private:
    ProjectorApp();
    ~ProjectorApp();

    bool loadSettings();
    void loadExtensions();
    std::optional<payload::ExecutableOptions> readExecutableOptions() const;
    std::wstring executableFolder() const;
    void registerFormClass();
    bool startPlayerKit();
    bool createSettingsForms();
    void cleanWorkspace();

    HINSTANCE instance_ = nullptr;
    HWND screensaverWindow_ = nullptr;
    HWND mainWindow() const;
    forms::ApplicationMenus menus_;
    SplashWindow splash_;
    std::wstring currentDirectory_;
    std::wstring workspace_;
    win::UniqueFile workspaceLock_; // marks the workspace as this live run's
    std::wstring title_;
    bool screensaverMode_ = false;
    bool kioskMode_ = false;
    int exitCode_ = 0;
    // The kit is declared before the forms so that it outlives their players.
    std::unique_ptr<flash::FlashKit> kit_;
    forms::FormList forms_;
    std::wstring balloonTag_;
    TrayIcon tray_;
    modules::ScreensaverSession screensaver_;
    modules::BuiltInModules modules_;
    bool minimizeToTray_ = false;
    std::wstring modalResult_;
    std::wstring applicationTextA_ = L"normal";
    std::wstring applicationTextB_ = L"normal";
    payload::ProjectSettings settings_;
    payload::ExecutableOptions options_;
    std::vector<std::wstring> extensionFiles_;
    modules::KioskLibrary kioskLibrary_;
    win::UniqueCom<ISpVoice> voice_;
    win::UniqueCom<ITaskbarList> taskbarList_;
    bool comInitialised_ = false;
};

} // namespace lyr::app
