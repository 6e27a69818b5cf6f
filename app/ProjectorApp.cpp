#include "app/ProjectorApp.h"

#include "app/ProjectorModulesApp.h"
#include "app/WindowsBridgePlatform.h"
#include "app/PasswordPrompt.h"
#include "app/Workspace.h"
#include "bridge/RuntimeRegistry.h"
#include "bridge/events/EventBuilders.h"
#include "common/SystemHelper.h"
#include "common/win/PictureBitmap.h"
#include "common/win/WindowProc.h"
#include "flashhost/activex/ActiveXKit.h"
#include "forms/Form.h"
#include "modules/BuiltInModules.h"
#include "payload/PayloadLocator.h"
#include "resources/ResourceIds.h"

#include <commctrl.h>

namespace lyr::app {
namespace {

constexpr wchar_t kFormClassName[] = L"LYRPELL3WINDOW";
constexpr wchar_t kSideFileName[] = L"~~~~,~p3.exe";

} // namespace

ProjectorApp& ProjectorApp::instance() {
    static ProjectorApp app;
    return app;
}

ProjectorApp::ProjectorApp() {
    // The services shutdown uses are made first, so that they are destroyed
    // after this object at process exit.
    SystemHelper::instance();
    RuntimeRegistry::instance();
    comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
}

// The taskbar list and the voice are made when first wanted: most projects
// never need them, and making them costs start-up time.
ITaskbarList* ProjectorApp::taskbarList() {
    if (!taskbarList_ &&
        SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList, taskbarList_.putVoid()))) {
        taskbarList_->HrInit();
    }
    return taskbarList_.get();
}

ISpVoice* ProjectorApp::speechVoice() {
    if (!voice_)
        CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice_.putVoid());
    return voice_.get();
}

ProjectorApp::~ProjectorApp() {
    shutdown();
    kit_.reset(); // its control needs COM to go
    taskbarList_.reset();
    if (comInitialised_) {
        CoUninitialize();
    }
}

bool ProjectorApp::init(HINSTANCE instance, HWND screensaverWindow) {
    instance_ = instance;
    screensaverWindow_ = screensaverWindow;
    installBridgePlatform();
    currentDirectory_ = SystemHelper::instance().currentDirectory();

    if (!loadSettings()) {
        return false;
    }
    screensaverMode_ = settings_.isScreensaver();
    kioskMode_ = settings_.isKiosk();
    if (screensaverMode_ && !screensaverWindow_ &&
        !screensaver_.begin(instance_, settings_.title, screensaverWindow_)) {
        return true; // the settings box was shown, or the preview has no window
    }
    const auto options = readExecutableOptions();
    if (!options) {
        return false;
    }
    options_ = *options;
    registerFormClass();
    if (!startPlayerKit()) {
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
    workspace_ = std::move(workspace->directory);
    workspaceLock_ = std::move(workspace->lock);
    if (!settings_.writeExtensionModules(workspace_, extensionFiles_)) {
        return false;
    }
    loadExtensions();
    if (!menus_.create()) {
        return false;
    }
    title_ = settings_.title;
    if (!modules_.registerAll(modulesApp(), startMode())) {
        return false;
    }
    if (!createSettingsForms()) {
        return false;
    }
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

// Extension code comes only from files the author named: the payload's own
// modules, as written into the workspace, then the files beside the
// executable that the executable's options list. Nothing is loaded for its
// file extension: a projector started from a downloads folder or a shared
// drive would otherwise run whatever ".lyd" someone put beside it.
void ProjectorApp::loadExtensions() {
    std::vector<std::wstring> paths;
    for (const std::wstring& name : extensionFiles_) {
        paths.push_back(workspace_ + L"\\" + name);
    }
    const std::wstring folder = executableFolder();
    for (const std::wstring& name : options_.extensionsBeside) {
        if (!folder.empty() && payload::isPlainFileName(name)) {
            paths.push_back(folder + L"\\" + name);
        }
    }
    RuntimeRegistry::instance().loadExtensionFiles(paths);
}

// The options lyrpack wrote into this executable; the defaults when it
// carries none (a test program), nothing when they are damaged.
std::optional<payload::ExecutableOptions> ProjectorApp::readExecutableOptions() const {
    HRSRC info = FindResourceW(instance_, MAKEINTRESOURCEW(IDR_EXECUTABLE_OPTIONS), RT_RCDATA);
    if (!info) {
        return payload::ExecutableOptions{};
    }
    HGLOBAL loaded = LoadResource(instance_, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        return std::nullopt;
    }
    return payload::readExecutableOptions(
        std::string_view(static_cast<const char*>(data), SizeofResource(instance_, info)));
}

std::wstring ProjectorApp::executableFolder() const {
    const std::wstring executable = executablePath();
    const size_t slash = executable.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : executable.substr(0, slash);
}

void ProjectorApp::registerFormClass() {
    win::registerWindowClass(instance_, kFormClassName, forms::formWindowProc,
                             {CS_HREDRAW | CS_VREDRAW,
                              LoadIconW(instance_, MAKEINTRESOURCEW(IDI_APP)),
                              LoadCursorW(nullptr, IDC_ARROW), win::windowColourBrush()});
}

bool ProjectorApp::startPlayerKit() {
    std::wstring report;
    kit_ = flash::createPlayerKit(instance_, executableFolder(),
                                  options_.player == payload::PlayerSource::RegisteredOnly
                                      ? flash::ControlSources::RegisteredOnly
                                      : flash::ControlSources::FileThenRegistered,
                                  report);
    if (!kit_) {
        MessageBoxW(nullptr, report.c_str(), settings_.title.c_str(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool ProjectorApp::createSettingsForms() {
    for (const auto& definition : settings_.forms) {
        if (!forms::createSettingsForm(*this, forms_, definition, screensaverWindow_)) {
            return false;
        }
    }
    forms::Form* main = forms_.mainForm();
    if (!main) {
        return true;
    }
    if (!settings_.showInTaskbar) {
        if (main->transparent) {
            // A layered main window loses its button by becoming a tool window.
            HWND window = main->window();
            ShowWindow(window, SW_HIDE);
            SetWindowLongPtrW(window, GWL_EXSTYLE,
                              GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
            ShowWindow(window, SW_SHOW);
        } else {
            // The taskbar list loads the shell's frame code: that waits until
            // the movie has shown its first frame.
            main->runSoon([this, window = main->window()] {
                if (ITaskbarList* taskbar = taskbarList())
                    taskbar->DeleteTab(window);
            });
        }
    }
    if (settings_.trayIconAtStart) {
        showTrayIcon();
    }
    return true;
}

bool ProjectorApp::createFormAtRunTime(const forms::RuntimeFormRequest& request) {
    return forms::createFormAtRunTime(*this, forms_, request);
}

void ProjectorApp::deleteFormSoon(int id) {
    forms::Form* form = forms_.find(id);
    if (form == nullptr || id == 0 || form->closedForGood())
        return;
    form->hide();
    registry().removeForm(id);
    form->runSoon([form] { form->close(); });
}

HWND ProjectorApp::mainWindow() const {
    return forms_.mainForm() ? forms_.mainForm()->window() : nullptr;
}

std::wstring ProjectorApp::currentDirectory() const {
    return SystemHelper::instance().currentDirectory();
}

RuntimeRegistry& ProjectorApp::registry() {
    return RuntimeRegistry::instance();
}

// A right click in any form opens the one context menu; its command goes to
// the main form.
void ProjectorApp::showContextMenu(forms::Form&, POINT at) {
    if (HWND window = mainWindow()) {
        menus_.showContext(window, at);
    }
}

// Runs inside the main form's window creation: the main window exists, its
// movie does not yet.
void ProjectorApp::showSplash(forms::Form& mainForm) {
    if (!settings_.splashEnabled) {
        return;
    }
    const auto content = settings_.splashPictureContent();
    if (!content) {
        return;
    }
    const auto picture = win::decodePicture(*content);
    if (!picture) {
        return;
    }
    const forms::Point origin =
        forms::centredIn({GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)},
                         {settings_.splashWidth, settings_.splashHeight});
    const RECT at{origin.x, origin.y, origin.x + settings_.splashWidth,
                  origin.y + settings_.splashHeight};
    // The splash tells no form itself: the main movie does not run yet, so
    // its end is held for the movie until the movie can take it.
    if (splash_.create(*picture, settings_.splashDuration, mainForm.window(), instance_, at,
                       nullptr)) {
        splash_.waitUntilDone();
    }
    if (splash_.done())
        mainForm.deliverWhenMovieListens([&mainForm] { events::splashClosed(mainForm); });
    splash_.destroy();
}

void ProjectorApp::runMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        forms::Form* main = forms_.mainForm();
        if (main && main->quitRequested()) {
            ShowWindow(main->window(), SW_HIDE);
            break;
        }
    }
}

void ProjectorApp::shutdown() {
    removeTrayIcon();
    voice_.reset();
    // The timers stop before the forms they tick on go.
    modules_.release();
    // The registry refers to the forms: it lets go of them before they go.
    RuntimeRegistry::instance().shutdown();
    forms_.destroyAll();
    // Puts back whatever the movie locked, and lets go of the file so that
    // the workspace can go with it.
    kioskLibrary_.unload();
    screensaver_.end();
    cleanWorkspace();
}

const kiosklock::Binding* ProjectorApp::prepareKioskLibrary() {
    if (!kioskLibrary_.entryPoints()) {
        const auto image = resourceBytes(IDR_BIN_KIOSK);
        if (!image || !kioskLibrary_.prepare(*image, workspace_)) {
            return nullptr;
        }
    }
    return kioskLibrary_.entryPoints();
}

void ProjectorApp::cleanWorkspace() {
    // The lock goes first: a lock file held open cannot be deleted.
    workspaceLock_.reset();
    if (!workspace_.empty()) {
        removeWorkspace(workspace_);
        workspace_.clear();
    }
}

void ProjectorApp::exitWithCode(int code) {
    exitCode_ = code;
    if (HWND window = mainWindow()) {
        SendMessageW(window, WM_CLOSE, 0, 0);
    }
}

void ProjectorApp::setTopmost(bool on) {
    if (HWND window = mainWindow()) {
        SetWindowPos(window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }
}

void ProjectorApp::setTitle(const std::wstring& title) {
    title_ = title;
    if (HWND window = mainWindow()) {
        SetWindowTextW(window, title.c_str());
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
