#include "app/ProjectorApp.h"

#include <windows.h>

// The common controls are made ready where they are first used (the status
// bar, the password dialog): their DLL stays out of the way to the first
// window.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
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
