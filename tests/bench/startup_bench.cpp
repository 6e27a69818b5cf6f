// Start-up time of a packed projector, from process start to the first frame
// of its main form, against a minimal Win32 program that opens one window:
//   startup_bench <runtime.exe> <minimal_window.exe> [runs]
// With 0 runs it only packs the projector and prints where it put it.
// The projector is packed here: one form playing a scripted movie whose first
// frame makes a call. Both programs tell the moment by a named event (the
// stand-in player at that first frame, the minimal program after its first
// paint), so that nothing polls the Wine server while they start. Prints the
// medians and their ratio.
#include "common/win/UniqueHandle.h"
#include "tests/support/StandInKit.h"
#include "tools/packer/PayloadWriter.h"
#include "tools/swf/ScriptedMovie.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Search {
    DWORD pid;
    HWND found = nullptr;
};

BOOL CALLBACK findVisible(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from CreateProcess to the moment the program sets `ready`; -1
// when it ends or a minute passes first.
double timeRun(const std::wstring& exe, HANDLE ready) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ResetEvent(ready);
    const auto start = Clock::now();
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return -1;
    }
    const HANDLE waits[] = {ready, info.hProcess};
    double elapsed = -1;
    if (WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0)
        elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Search search{info.dwProcessId};
    EnumWindows(findVisible, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
        PostMessageW(search.found, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
    }
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return elapsed;
}

// The runtime with a one-form project appended; empty on failure.
std::wstring packProjector(const std::wstring& runtime, const std::wstring& folder) {
    lyr::swf::MovieScript script;
    script.formId = "000000";
    script.actions.push_back(lyr::swf::ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}));
    lyr::swf::ScriptedMovieSpec params;
    params.header.version = 10;
    const std::string movie = lyr::swf::writeScriptedMovie(params, script);

    lyr::payload::ProjectSettings settings;
    settings.title = L"startup bench";
    lyr::payload::FormDefinition form;
    form.name = L"main";
    form.windowTitle = L"startup bench";
    form.width = 400;
    form.height = 300;
    form.visible = true;
    form.movie.setContent(lyr::payload::Bytes(movie.begin(), movie.end()),
                          lyr::payload::ScrambleVariant::Movie);
    settings.forms.push_back(std::move(form));
    lyr::FieldError error;
    auto payload = lyr::pack::buildPayload(settings, error);
    std::ifstream in(runtime.c_str(), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!payload || bytes.empty()) {
        return {};
    }
    const std::wstring target = folder + L"startup_bench_projector.exe";
    std::ofstream out(target.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.write(reinterpret_cast<const char*>(payload->data()),
              static_cast<std::streamsize>(payload->size()));
    // The player control ships beside the projector.
    const bool shipped = CopyFileW(lyr::test::standInControlFile().c_str(),
                                   (folder + lyr::flash::kControlFileName).c_str(), FALSE);
    return out.good() && shipped ? target : std::wstring();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench <runtime.exe> <minimal_window.exe> [runs]\n");
        return 2;
    }
    const int runs = argc > 3 ? _wtoi(argv[3]) : 7;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring projectorExe = packProjector(argv[1], temp);
    if (projectorExe.empty()) {
        std::fprintf(stderr, "startup_bench: cannot pack the projector\n");
        return 1;
    }

    if (runs == 0) {
        // Packing only: the projector stays for a traced run of its own.
        std::printf("%ls\n", projectorExe.c_str());
        return 0;
    }
    const std::wstring eventName = L"lyr-startup-bench-" + std::to_wstring(GetCurrentProcessId());
    const lyr::win::UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!ready) {
        std::fprintf(stderr, "startup_bench: cannot make the event\n");
        return 1;
    }
    SetEnvironmentVariableW(L"LYR_PLAYER_FRAME_EVENT", eventName.c_str());
    SetEnvironmentVariableW(L"LYR_PAINTED_EVENT", eventName.c_str());
    std::vector<double> projector, minimal;
    for (int i = 0; i < runs; ++i) {
        projector.push_back(timeRun(projectorExe, ready.get()));
        minimal.push_back(timeRun(argv[2], ready.get()));
    }
    DeleteFileW(projectorExe.c_str());
    const double p = median(projector), m = median(minimal);
    std::printf("start-up to first frame (median of %d): projector %.1f ms, minimal window "
                "%.1f ms, ratio %.2f\n",
                runs, p, m, m > 0 ? p / m : 0.0);
    return p < 0 || m < 0 ? 1 : 0;
}
