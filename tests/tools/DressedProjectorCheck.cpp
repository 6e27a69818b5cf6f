// The Windows side of dressed_projector_e2e.sh, run under Wine:
//   write-icon <file.ico>     the test's icon (32x32 d02040, 16x16 40d020)
//   version <exe>             the version resource through the file version
//                             API, one "name=value" line each
//   run <exe> <probe.dll> [password]
//                             starts the projector, types the password into
//                             its prompt when one is given, reads its main
//                             form's class icon from inside it
//                             (ClassIconProbe.cpp, result in LYR_ICON_PROBE),
//                             closes the form, and prints "classIcon=..." and
//                             "exit=<code>"
// Exit code 0 when the command could do its work; what it found is judged
// by the script.
#include "common/text/Utf.h"
#include "common/win/UniqueHandle.h"
#include "payload/WholeFile.h"

#include "tests/support/IconFixture.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The two images and colours match the ones the script expects: 32x32 and 16x16. Returns 0 when
// the file is written and 1 when it is not.
int writeIcon(const wchar_t* path) {
    const auto bytes = lyr::test::iconFile({{32, 0xFFD02040}, {16, 0xFF40D020}});
    return lyr::payload::writeWholeFile(path, bytes) ? 0 : 1;
}

int version(const wchar_t* exe) {
    DWORD ignored = 0;
    // A size of zero means the file has no version resource. That case is caught together with a
    // failed read, before anything is queried from the block.
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    std::vector<std::uint8_t> block(size);
    if (size == 0 || !GetFileVersionInfoW(exe, 0, size, block.data())) {
        std::printf("error=no version resource (%lu)\n", GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query "\\" gives the fixed version block. Each 32-bit half is split into 16-bit
    // parts, so a dwFileVersionMS of 0x00010002 prints as 1.2.
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        std::printf("fixedFileVersion=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
                    fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                    fixed->dwFileVersionLS & 0xFFFF);
        std::printf("fixedProductVersion=%lu.%lu.%lu.%lu\n", fixed->dwProductVersionMS >> 16,
                    fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
                    fixed->dwProductVersionLS & 0xFFFF);
    }
    for (const wchar_t* name :
         {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright",
          L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        // Only the 040904B0 string table (US English, Unicode) is queried, so a resource whose
        // strings use another language prints none of these lines.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value),
                           &length)) {
            std::printf("%s=%s\n", lyr::text::wideToUtf8(name).c_str(),
                        lyr::text::wideToUtf8(value).c_str());
        }
    }
    return 0;
}

// The search state passed to findVisible through EnumWindows' LPARAM; found stays null until a
// match.
struct Search {
    DWORD process;
    bool dialog; // a dialog box, or any other window
    HWND found;
};

// Returning FALSE stops the enumeration at the first match. "#32770" is the system dialog class,
// so dialog picks the password prompt apart from the main form. The 16-character buffer is enough
// to tell that name from any other.
BOOL CALLBACK findVisible(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    const bool dialog = std::wstring(className) == L"#32770";
    if (owner == search->process && IsWindowVisible(window) && dialog == search->dialog) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible window of the process, waited for while the process lives.
HWND waitForVisible(HANDLE process, DWORD processId, bool dialog) {
    Search search{processId, dialog, nullptr};
    // Polls up to 300 times, 100 ms apart, about 30 seconds. It stops early and returns null once
    // the process has exited, so a crashed projector does not hold up the check.
    for (int i = 0; i < 300 && search.found == nullptr; ++i) {
        if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
            break;
        EnumWindows(findVisible, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

// Types the password into the prompt's edit box and presses OK, as a person
// would; false when there is no prompt.
bool answerPrompt(HANDLE process, DWORD processId, const std::wstring& password) {
    HWND prompt = waitForVisible(process, processId, true);
    HWND edit = prompt ? GetDlgItem(prompt, 1000) : nullptr;
    HWND ok = prompt ? GetDlgItem(prompt, IDOK) : nullptr;
    if (edit == nullptr || ok == nullptr)
        return false;
    // Every character and the click go through send timeouts with SMTO_ABORTIFHUNG, so a hung
    // projector cannot block the check forever.
    for (wchar_t c : password)
        SendMessageTimeoutW(edit, WM_CHAR, c, 1, SMTO_ABORTIFHUNG, 2000, nullptr);
    SendMessageTimeoutW(ok, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    return true;
}

void printExit(HANDLE process) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // Printed before any TerminateProcess, so a projector that is still running reports
    // STILL_ACTIVE (259) instead of the forced code.
    std::printf("exit=%ld\n", static_cast<long>(code));
}

// Only the first line is read. A missing file gives an empty string, which the hook loop in run
// treats as "not written yet".
std::string readText(const wchar_t* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

int run(const wchar_t* exe, const wchar_t* probeDll, const wchar_t* password) {
    const wchar_t* probeOut = _wgetenv(L"LYR_ICON_PROBE");
    if (probeOut == nullptr) {
        std::printf("error=LYR_ICON_PROBE is not set\n");
        return 1;
    }
    // Removing the earlier result keeps a stale icon line from a previous run from being read as
    // this run's.
    DeleteFileW(probeOut);
    std::wstring folder = exe;
    folder.resize(folder.find_last_of(L"\\/") + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The program path is quoted so that a path with spaces stays one argument for the projector.
    std::wstring commandLine = L"\"" + std::wstring(exe) + L"\"";
    if (!CreateProcessW(exe, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
        std::printf("error=cannot start the projector (%lu)\n", GetLastError());
        return 1;
    }
    const lyr::win::UniqueHandle process(started.hProcess);
    const lyr::win::UniqueHandle thread(started.hThread);
    // The prompt is a dialog and must be answered before the main form appears; without a prompt,
    // the check fails and ends the projector.
    if (password != nullptr && !answerPrompt(process.get(), started.dwProcessId, password)) {
        std::printf("error=no password prompt\n");
        printExit(process.get());
        TerminateProcess(process.get(), 1);
        return 1;
    }
    Search search{started.dwProcessId, false,
                  waitForVisible(process.get(), started.dwProcessId, false)};
    if (search.found == nullptr) {
        std::printf("error=no window\n");
        printExit(process.get());
        TerminateProcess(process.get(), 1);
        return 1;
    }
    const lyr::win::UniqueHmodule probe(LoadLibraryW(probeDll));
    // The hook procedure and its module handle both come from the loaded DLL. Giving the form's
    // thread id to SetWindowsHookExW makes the system load the DLL into the projector, where the
    // icon can be read.
    const auto hook = probe.valid() ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                          GetProcAddress(probe.get(), "probeHook")))
                                    : nullptr;
    HHOOK installed = hook ? SetWindowsHookExW(WH_GETMESSAGE, hook, probe.get(),
                                               GetWindowThreadProcessId(search.found, nullptr))
                           : nullptr;
    std::string icon;
    // A WM_NULL every 100 ms gives the form's message loop something to retrieve, which fires the
    // hook. Up to 100 tries, about 10 seconds, stopping at the first non-empty result line.
    for (int i = 0; i < 100 && installed != nullptr && icon.empty(); ++i) {
        PostMessageW(search.found, WM_NULL, 0, 0);
        Sleep(100);
        icon = readText(probeOut);
    }
    if (installed != nullptr) {
        UnhookWindowsHookEx(installed);
    }
    // "unread" covers a probe that could not be loaded or hooked, and a hook that never wrote its
    // result.
    std::printf("classIcon=%s\n", icon.empty() ? "unread" : icon.c_str());
    PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Close is sent as the system menu would send it. After 30 seconds the projector is ended and
    // "exit=timeout" printed, still returning 0, since the script judges the outcome.
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        std::printf("exit=timeout\n");
        return 0;
    }
    printExit(process.get());
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Each command checks its exact argument count; anything else prints usage and returns 2,
    // apart from the 0 and 1 of the commands.
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"write-icon" && argc == 3) {
        return writeIcon(argv[2]);
    }
    if (command == L"version" && argc == 3) {
        return version(argv[2]);
    }
    if (command == L"run" && (argc == 4 || argc == 5)) {
        return run(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    }
    std::fprintf(stderr, "usage: DressedProjectorCheck write-icon|version|run ...\n");
    return 2;
}
