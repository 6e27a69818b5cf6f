/*
 * Adapts the system helper, the projector application and GetSystemMetrics to the bridge's
 * message-box and process-information interfaces. installBridgePlatform hands those, a debugger
 * trace sink and the extension files to the runtime registry as owned objects.
 */
#include "app/WindowsBridgePlatform.h"

#include "app/DebuggerTrace.h"
#include "app/ExtensionFiles.h"
#include "app/ProjectorApp.h"
#include "bridge/BridgePlatform.h"
#include "bridge/RuntimeRegistry.h"
#include "common/SystemHelper.h"

#include <windows.h>

#include <memory>

namespace lyr::app {
namespace {

class SystemMessageBox final : public MessageBoxSink {
  public:
    int showMessageBox(const std::wstring& text, const std::wstring& caption,
                       unsigned typeCode) override {
        return SystemHelper::instance().messageBox(text, caption, static_cast<int>(typeCode));
    }
};

class SystemProcessInfo final : public ProcessInfo {
  public:
    std::wstring currentDirectory() const override {
        return SystemHelper::instance().currentDirectory();
    }
    std::wstring executablePath() const override {
        return ProjectorApp::instance().executablePath();
    }
    // SM_CXFULLSCREEN and SM_CYFULLSCREEN give the client area of a full-screen window on the
    // primary monitor, not the whole screen, so the taskbar and caption are left out.
    int screenWidth() const override { return GetSystemMetrics(SM_CXFULLSCREEN); }
    int screenHeight() const override { return GetSystemMetrics(SM_CYFULLSCREEN); }
    std::wstring tempPath() const override { return SystemHelper::instance().tempPath(); }
    std::wstring specialFolder(ShellFolder folder) const override {
        return SystemHelper::instance().specialFolder(folder);
    }
};

} // namespace

void installBridgePlatform() {
    auto& registry = RuntimeRegistry::instance();
    registry.setMessageBoxSink(std::make_unique<SystemMessageBox>());
    registry.setDebugTraceSink(std::make_unique<DebuggerTrace>());
    registry.setProcessInfo(std::make_unique<SystemProcessInfo>());
    registry.setExtensionFiles(makeExtensionFiles());
}

} // namespace lyr::app
