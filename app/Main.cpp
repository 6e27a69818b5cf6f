#include "app/ProjectorApp.h"

#include <windows.h>
#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    InitCommonControls();
    auto& app = lyr::app::ProjectorApp::instance();
    if (!app.init(instance, nullptr)) {
        app.shutdown();
        return -1;
    }
    // A project without a main form has nothing to show: it ends here
    // instead of waiting for a window that never comes.
    if (app.hasMainForm()) {
        app.runMessageLoop();
    }
    app.shutdown();
    return app.exitCode();
}
