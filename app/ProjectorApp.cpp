#include "app/ProjectorApp.h"

#include "app/BridgePlatform.h"
#include "app/PasswordPrompt.h"
#include "app/Workspace.h"
#include "bridge/RuntimeRegistry.h"
#include "common/SystemHelper.h"
#include "flashhost/standin/StandInKit.h"
#include "payload/PayloadLocator.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

namespace lyr::app {
namespace {

constexpr wchar_t kFormClassName[] = L"LYRPELL3WINDOW";
constexpr wchar_t kSideFileName[] = L"~~~~,~p3.exe";

// Placeholder until forms have their own window procedure.
LRESULT CALLBACK formWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

ProjectorApp& ProjectorApp::instance() {
    static ProjectorApp app;
    return app;
}

ProjectorApp::ProjectorApp() {
    comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList, taskbarList_.putVoid()))) {
        taskbarList_->HrInit();
    }
}

ProjectorApp::~ProjectorApp() {
    shutdown();
    taskbarList_.reset();
    if (comInitialised_) {
        CoUninitialize();
    }
}

bool ProjectorApp::init(HINSTANCE instance, HWND hostWindow) {
    instance_ = instance;
    hostWindow_ = hostWindow;
    installBridgePlatform();
    currentDirectory_ = SystemHelper::instance().currentDirectory();

    if (!loadSettings()) {
        return false;
    }
    screensaverMode_ = settings_.isScreensaver();
    kioskMode_ = settings_.isKiosk();
    registerFormClass();
    if (!loadPlayerCode()) {
        return false;
    }
    if (settings_.askPassword &&
        !runPasswordPrompt(instance_, settings_.title, settings_.password)) {
        return false;
    }
    auto workspace = createProcessWorkspace();
    if (!workspace) {
        return false;
    }
    workspace_ = *workspace;
    if (!settings_.writeExtensionModules(workspace_, extensionFiles_)) {
        return false;
    }
    if (!createMenus()) {
        return false;
    }
    title_ = settings_.title;
    if (!createSettingsForms()) {
        return false;
    }
    CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice_.putVoid());
    RuntimeRegistry::instance().setPollingEnabled();
    return true;
}

bool ProjectorApp::loadSettings() {
    if (payload::loadPayload(executablePath(), settings_)) {
        return true;
    }
    std::wstring side = currentDirectory_;
    if (side.empty() || side.back() != L'\\') {
        side += L'\\';
    }
    return payload::loadPayload(side + kSideFileName, settings_);
}

void ProjectorApp::registerFormClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = formWindowProc;
    wc.hInstance = instance_;
    wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kFormClassName;
    RegisterClassExW(&wc);
}

bool ProjectorApp::loadPlayerCode() {
    kit_ = flash::createStandInKit(instance_);
    auto code = resourceBytes(IDR_BIN_PLAYER);
    return kit_ && code && kit_->loadPlayerCode(*code);
}

bool ProjectorApp::createMenus() {
    trayMenuBar_.reset(CreateMenu());
    contextMenuBar_.reset(CreateMenu());
    if (!trayMenuBar_ || !contextMenuBar_) {
        return false;
    }
    AppendMenuW(trayMenuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()),
                nullptr);
    AppendMenuW(contextMenuBar_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()),
                nullptr);
    return true;
}

bool ProjectorApp::createSettingsForms() {
    // Forms are created here once they exist; until then a project runs its
    // start-up and ends.
    return true;
}

void ProjectorApp::runMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ProjectorApp::shutdown() {
    voice_.reset();
    RuntimeRegistry::instance().shutdown();
    cleanWorkspace();
}

void ProjectorApp::cleanWorkspace() {
    if (!workspace_.empty()) {
        removeWorkspace(workspace_);
        workspace_.clear();
    }
}

void ProjectorApp::exitWithCode(int code) {
    exitCode_ = code;
    if (mainWindow_) {
        SendMessageW(mainWindow_, WM_CLOSE, 0, 0);
    }
}

void ProjectorApp::setTopmost(bool on) {
    if (mainWindow_) {
        SetWindowPos(mainWindow_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }
}

void ProjectorApp::setTitle(const std::wstring& title) {
    title_ = title;
    if (mainWindow_) {
        SetWindowTextW(mainWindow_, title.c_str());
    }
}

int ProjectorApp::startMode() const {
    return screensaverMode_ ? 1 : kioskMode_ ? 2 : 0;
}

std::wstring ProjectorApp::executablePath() const {
    wchar_t path[1024];
    DWORD length = GetModuleFileNameW(instance_, path, 1024);
    if (length == 0 || length >= 1024) {
        return {};
    }
    return std::wstring(path, length);
}

std::wstring ProjectorApp::executableFileName() const {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length < MAX_PATH ? length : 0);
    return full.substr(full.find_last_of(L'\\') + 1);
}

std::wstring ProjectorApp::globalVariable(const std::wstring& name) const {
    return settings_.globalVariable(name);
}

std::wstring ProjectorApp::secureValue(const std::wstring& name) const {
    return settings_.secureValue(name);
}

std::optional<std::span<const std::uint8_t>> ProjectorApp::resourceBytes(int id) const {
    HRSRC info = FindResourceW(instance_, MAKEINTRESOURCEW(id), L"BIN");
    if (!info) {
        return std::nullopt;
    }
    HGLOBAL loaded = LoadResource(instance_, info);
    if (!loaded) {
        return std::nullopt;
    }
    const void* data = LockResource(loaded);
    DWORD size = SizeofResource(instance_, info);
    if (!data || size == 0) {
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size);
}

} // namespace lyr::app
