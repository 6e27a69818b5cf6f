#include "app/ProjectorApp.h"

#include <windows.h>

extern "C" int WinMainCRTStartup();

namespace {

// DLLs are looked for in the system folder only (and, for a file loaded by
// its full path, beside that file): never beside the executable, in the
// current folder or along PATH, where a downloads folder or a shared drive
// may hold a DLL named like a system one. Every DLL the executable imports
// that the system does not protect is delay-loaded, so none is looked for
// before this has run.
void restrictDllSearch() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        // Windows 7 before its update KB2533623: at least the current
        // folder leaves the search.
        SetDllDirectoryW(L"");
    }
}

} // namespace

// The process's entry point (set at link time): the search path is fixed
// before the C runtime starts, so no static constructor runs ahead of it.
extern "C" __attribute__((force_align_arg_pointer)) int lyrEntry() {
    restrictDllSearch();
    return WinMainCRTStartup();
}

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
