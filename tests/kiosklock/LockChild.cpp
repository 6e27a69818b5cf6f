// A process that locks the session with the library and then ends in the
// way its argument names: "exit" (ends without unloading the library),
// "crash" (an unhandled exception) or "wait" (until it is killed).
#include "kiosklock/Binding.h"
#include "tests/support/LockTestSupport.h"

#include <windows.h>

#include <string>

namespace {

LONG WINAPI endWithTheExceptionCode(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const std::wstring mode = argv[1];
    // A host's own crash handler, set before the library's: the process then
    // ends with the exception's code instead of waiting in a debugger, once
    // the library's filter has passed the crash on to it.
    SetUnhandledExceptionFilter(endWithTheExceptionCode);
    // Never freed: what is tested is what happens when it is not.
    auto* lock = new kiosklock::Binding;
    if (!lock->load(kiosklock::test::lockLibraryPath()))
        return 3;
    if (lock->wlDisableItem(kiosklock::kItemTaskbar, 1) != 1 ||
        lock->wlDisableKey(0, VK_TAB, kiosklock::kModAlt, 1) != 1)
        return 4;
    // The stand-in taskbar's thread hides it when it gets to the request.
    Sleep(300);
    if (mode == L"exit")
        ExitProcess(0);
    if (mode == L"crash")
        RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    if (mode == L"wait")
        Sleep(INFINITE);
    return 5;
}
