// The Windows side of dressed_projector_e2e.sh, run under Wine:
//   write-icon <file.ico>     the test's icon (32x32 d02040, 16x16 40d020)
//   version <exe>             the version resource through the file version
//                             API, one "name=value" line each
//   run <exe> <probe.dll>     starts the projector, reads its main form's
//                             class icon from inside it (ClassIconProbe.cpp,
//                             result in LYR_ICON_PROBE), closes the form, and
//                             prints "classIcon=..." and "exit=<code>"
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

int writeIcon(const wchar_t* path) {
    const auto bytes = lyr::test::iconFile({{32, 0xFFD02040}, {16, 0xFF40D020}});
    return lyr::payload::writeWholeFile(path, bytes) ? 0 : 1;
}

int version(const wchar_t* exe) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    std::vector<std::uint8_t> block(size);
    if (size == 0 || !GetFileVersionInfoW(exe, 0, size, block.data())) {
        std::printf("error=no version resource (%lu)\n", GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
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

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK findVisible(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::string readText(const wchar_t* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

int run(const wchar_t* exe, const wchar_t* probeDll) {
    const wchar_t* probeOut = _wgetenv(L"LYR_ICON_PROBE");
    if (probeOut == nullptr) {
        std::printf("error=LYR_ICON_PROBE is not set\n");
        return 1;
    }
    DeleteFileW(probeOut);
    std::wstring folder = exe;
    folder.resize(folder.find_last_of(L"\\/") + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::wstring commandLine = L"\"" + std::wstring(exe) + L"\"";
    if (!CreateProcessW(exe, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started)) {
        std::printf("error=cannot start the projector (%lu)\n", GetLastError());
        return 1;
    }
    const lyr::win::UniqueHandle process(started.hProcess);
    const lyr::win::UniqueHandle thread(started.hThread);
    Search search{started.dwProcessId, nullptr};
    for (int i = 0; i < 200 && search.found == nullptr; ++i) {
        Sleep(100);
        EnumWindows(findVisible, reinterpret_cast<LPARAM>(&search));
    }
    if (search.found == nullptr) {
        std::printf("error=no window\n");
        TerminateProcess(process.get(), 1);
        return 1;
    }
    const lyr::win::UniqueHmodule probe(LoadLibraryW(probeDll));
    const auto hook = probe.valid() ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                          GetProcAddress(probe.get(), "probeHook")))
                                    : nullptr;
    HHOOK installed = hook ? SetWindowsHookExW(WH_GETMESSAGE, hook, probe.get(),
                                               GetWindowThreadProcessId(search.found, nullptr))
                           : nullptr;
    std::string icon;
    for (int i = 0; i < 100 && installed != nullptr && icon.empty(); ++i) {
        PostMessageW(search.found, WM_NULL, 0, 0);
        Sleep(100);
        icon = readText(probeOut);
    }
    if (installed != nullptr) {
        UnhookWindowsHookEx(installed);
    }
    std::printf("classIcon=%s\n", icon.empty() ? "unread" : icon.c_str());
    PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        std::printf("exit=timeout\n");
        return 0;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    std::printf("exit=%lu\n", code);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"write-icon" && argc == 3) {
        return writeIcon(argv[2]);
    }
    if (command == L"version" && argc == 3) {
        return version(argv[2]);
    }
    if (command == L"run" && argc == 4) {
        return run(argv[2], argv[3]);
    }
    std::fprintf(stderr, "usage: DressedProjectorCheck write-icon|version|run ...\n");
    return 2;
}
