#include "kiosklock/Lifetime.h"

#include "kiosklock/KeyLock.h"
#include "kiosklock/ShellItems.h"

#include <windows.h>

namespace kiosklock {
namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

// A crash ends the process without unloading anything: the windows are shown
// before the process goes. The low-level hooks die with their thread.
LONG WINAPI crashFilter(EXCEPTION_POINTERS* exception) {
    items::restoreAll(true);
    return g_previousFilter != nullptr ? g_previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void restoreAll() {
    keys::releaseAll();
    items::restoreAll();
}

} // namespace kiosklock

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    using namespace kiosklock;
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        g_previousFilter = SetUnhandledExceptionFilter(crashFilter);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Unloading with keys still locked cannot happen (the hook thread
        // holds a reference), so only the windows are left to show. At
        // process end the other threads are gone: the lock is only tried.
        const bool processEnding = reserved != nullptr;
        items::restoreAll(processEnding);
        if (!processEnding) {
            // Put the previous filter back, unless a filter set after ours
            // is in place: that one is left alone.
            LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(g_previousFilter);
            if (current != crashFilter)
                SetUnhandledExceptionFilter(current);
        }
    }
    return TRUE;
}
