// The one application object: it owns the project settings read from the
// payload, the workspace directory, the menus and (later) the forms, and runs
// start-up, the main loop and shutdown on the user-interface thread.
#pragma once

#include "common/win/UniqueHandle.h"
#include "flashhost/FlashHost.h"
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

class ProjectorApp {
  public:
    // Constructed on first use; destroyed at process exit.
    static ProjectorApp& instance();

    ProjectorApp(const ProjectorApp&) = delete;
    ProjectorApp& operator=(const ProjectorApp&) = delete;

    // Start-up. False ends the process with -1.
    bool init(HINSTANCE instance, HWND hostWindow);
    // The main message loop; returns when the program is to end.
    void runMessageLoop();
    // Safe to run more than once.
    void shutdown();

    // True when start-up made a main form, so there is something to run.
    bool hasMainForm() const { return mainWindow_ != nullptr; }

    int exitCode() const { return exitCode_; }
    void exitWithCode(int code);
    void setTopmost(bool on);
    void setTitle(const std::wstring& title);
    const std::wstring& title() const { return title_; }

    // 1 screensaver, 2 kiosk, 0 neither.
    int startMode() const;

    std::wstring executablePath() const;
    std::wstring executableFileName() const;
    const std::wstring& currentDirectory() const { return currentDirectory_; }
    const std::wstring& workspaceDirectory() const { return workspace_; }
    const std::vector<std::wstring>& extensionModuleFiles() const { return extensionFiles_; }

    std::wstring globalVariable(const std::wstring& name) const;
    std::wstring secureValue(const std::wstring& name) const;

    // Bytes of the executable's "BIN" resource of that id; they stay valid for
    // the whole run. Nothing when missing, unloadable or empty.
    std::optional<std::span<const std::uint8_t>> resourceBytes(int id) const;

    const payload::ProjectSettings& settings() const { return settings_; }
    HINSTANCE instanceHandle() const { return instance_; }
    HMENU trayMenuBar() const { return trayMenuBar_.get(); }
    HMENU contextMenuBar() const { return contextMenuBar_.get(); }
    flash::FlashKit* playerKit() const { return kit_.get(); }
    ITaskbarList* taskbarList() const { return taskbarList_.get(); }
    ISpVoice* speechVoice() const { return voice_.get(); }

  private:
    ProjectorApp();
    ~ProjectorApp();

    bool loadSettings();
    void registerFormClass();
    bool loadPlayerCode();
    bool createMenus();
    bool createSettingsForms();
    void cleanWorkspace();

    HINSTANCE instance_ = nullptr;
    HWND hostWindow_ = nullptr;
    HWND mainWindow_ = nullptr;
    win::UniqueHmenu contextMenuBar_;
    win::UniqueHmenu trayMenuBar_;
    std::wstring currentDirectory_;
    std::wstring workspace_;
    std::wstring title_;
    bool screensaverMode_ = false;
    bool kioskMode_ = false;
    int exitCode_ = 0;
    int nextFormId_ = 0;
    payload::ProjectSettings settings_;
    std::vector<std::wstring> extensionFiles_;
    std::unique_ptr<flash::FlashKit> kit_;
    win::UniqueCom<ISpVoice> voice_;
    win::UniqueCom<ITaskbarList> taskbarList_;
    bool comInitialised_ = false;
};

} // namespace lyr::app
