// A day of use in one projector process, in ten equal parts: a packed
// projector whose movies make 1,000,000 external calls of mixed commands,
// run 100 timer ids in turn (about 10,000 ticks), create and delete 1,000
// forms and extract a library file to a variable 10,000 times. Before the
// first part and after each one the movie waits at a gate while the private
// memory, the handles and the GDI and USER objects of the process are read.
// Prints the figures; it is not a test:
//   soak_bench
// Each part is two movies (500 frames at 100 frames a second, 100 calls a
// frame), each loading the next one from disk when it ends. The stand-in player
// is told to keep no record of its answers, which would otherwise grow by a
// million strings.
#include "common/text/Utf.h"
#include "common/win/UniqueHandle.h"
#include "tests/support/CommandSession.h"
#include "tests/support/ProcessHarness.h"
#include "tests/support/ScriptedProject.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace lyr::test {
namespace {

using swf::ScriptAction;
using namespace std::chrono_literals;

// Which kinds of work a run does; all of them unless one is named on the
// command line (to find which one a growth comes from).
struct Mix {
    bool calls = true; // the asking commands that fill each frame
    bool timers = true;
    bool forms = true;
    bool extracts = true;
};

constexpr int kParts = 10;
// A movie holds at most 65535 scripted actions, so each part is two movies.
constexpr int kMoviesPerPart = 2;
constexpr int kMovies = kParts * kMoviesPerPart;
constexpr std::uint32_t kFrames = 500; // of one movie
constexpr int kCallsPerFrame = 100;
constexpr int kTimersPerMovie = 5;       // each runs for 100 frames (1 s) at 10 ms
constexpr std::uint32_t kFormEvery = 10; // frames between two createForm

std::string utf8(const fs::path& path) {
    return text::wideToUtf8(path.wstring());
}

ScriptAction command(std::uint32_t frame, const std::string& name,
                     const std::vector<std::string>& arguments) {
    return ScriptAction::call(frame, "lyr." + name, {"{formid}", argumentsText(arguments)});
}

// The calls of one frame that only ask something, in turn.
ScriptAction filler(std::uint32_t frame, int i) {
    switch (i % 4) {
    case 0:
        return ScriptAction::call(frame, "lyr.hasEI", {"{formid}", ""});
    case 1:
        return command(frame, "Application.getFormNames", {});
    case 2:
        return command(frame, "Application.getisMinimized", {});
    default:
        return command(frame, "Application.getGlobalVar", {"level"});
    }
}

std::string formName(int movie, std::uint32_t frame) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "c" + text.
    std::string name = "c";
    name += std::to_string(movie);
    name += '_';
    name += std::to_string(frame);
    return name;
}

// Movie `index` of the day: a gate at the start of each part, the calls,
// and at its end the next movie (or, after the last, a final gate and the end).
std::vector<std::uint8_t> dayMovie(int index, const Mix& mix, const fs::path& folder) {
    const auto gate = [&](std::uint32_t frame, int part, std::vector<ScriptAction>& out) {
        out.push_back(command(frame, "Application.Library.extractToFile",
                              {"data.txt", utf8(folder / (L"at" + std::to_wstring(part)))}));
        out.push_back(ScriptAction::waitFor(frame, utf8(folder / (L"go" + std::to_wstring(part)))));
    };
    std::vector<ScriptAction> actions;
    actions.reserve(kFrames * kCallsPerFrame + 8);
    if (index % kMoviesPerPart == 0)
        gate(1, index / kMoviesPerPart, actions);
    const fs::path child = folder / L"child.swf";
    constexpr std::uint32_t kTimerFrames = kFrames / kTimersPerMovie;
    for (std::uint32_t frame = 1; frame <= kFrames; ++frame) {
        int calls = 0;
        const int slot = static_cast<int>((frame - 1) / kTimerFrames);
        const std::string timerId = std::to_string(index * kTimersPerMovie + slot);
        if (!mix.timers) {
        } else if ((frame - 1) % kTimerFrames == 0) {
            actions.push_back(command(frame, "Application.Timer.start", {timerId, "10", "true"}));
            ++calls;
        } else if (frame % kTimerFrames == 0) {
            actions.push_back(command(frame, "Application.Timer.stop", {timerId}));
            ++calls;
        }
        // A form is made on frames 5, 15, ... and deleted five frames later.
        if (mix.forms && frame % kFormEvery == kFormEvery / 2) {
            actions.push_back(
                command(frame, "Application.createForm",
                        {formName(index, frame), "noborder", utf8(child), "0", "0", "60", "40"}));
            ++calls;
        } else if (mix.forms && frame % kFormEvery == 0) {
            actions.push_back(command(frame, "Application.deleteForm",
                                      {formName(index, frame - kFormEvery / 2)}));
            ++calls;
        }
        if (mix.extracts) {
            actions.push_back(command(frame, "Application.Library.extractToVar", {"data.txt"}));
            ++calls;
        }
        for (int i = calls; mix.calls && i < kCallsPerFrame; ++i) {
            actions.push_back(filler(frame, i));
        }
    }
    if (index + 1 < kMovies) {
        actions.push_back(ScriptAction::loadMovie(
            kFrames, 0, utf8(folder / (L"movie" + std::to_wstring(index + 1) + L".swf"))));
    } else {
        gate(kFrames, kParts, actions);
        actions.push_back(command(kFrames, "Application.exit", {}));
    }
    return scriptedMovie(10, std::move(actions), "000000",
                         {100, static_cast<std::uint16_t>(kFrames)});
}

// Handles are counted in the system's handle list, and the process's windows
// are printed beside its USER objects, because this Wine reads another
// process's handle count and GDI and USER objects as 0 (and its private
// memory too; the commit charge, PagefileUsage, which is the private bytes on
// Windows, it does read).
struct Sample {
    double privateMiB = 0;
    double workingSetMiB = 0;
    std::size_t handles = 0;
    DWORD gdi = 0;
    DWORD user = 0;
    std::size_t windows = 0;
};

// SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX and SYSTEM_HANDLE_INFORMATION_EX, as the
// system's documentation lays them out; winternl.h does not declare them.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTraceIndex;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};
struct HandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

std::size_t handleCount(DWORD processId) {
    using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return 0;
    std::vector<std::uint8_t> buffer(1 << 20);
    LONG status = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        status = query(kSystemExtendedHandleInformation, buffer.data(),
                       static_cast<ULONG>(buffer.size()), &needed);
        if (status != kStatusInfoLengthMismatch)
            break;
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + (1 << 16)));
    }
    if (status < 0)
        return 0;
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    std::size_t count = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i)
        count += list->entries[i].processId == processId;
    return count;
}

BOOL CALLBACK countWindow(HWND window, LPARAM context) {
    auto& [processId, count] = *reinterpret_cast<std::pair<DWORD, std::size_t>*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId) {
        ++count;
        EnumChildWindows(window, countWindow, context);
    }
    return TRUE;
}

std::size_t windowCount(DWORD processId) {
    std::pair<DWORD, std::size_t> context{processId, 0};
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&context));
    return context.second;
}

Sample sample(HANDLE process, DWORD processId) {
    Sample s;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
        s.privateMiB = double(std::max(memory.PrivateUsage, memory.PagefileUsage)) / (1 << 20);
        s.workingSetMiB = double(memory.WorkingSetSize) / (1 << 20);
    }
    s.handles = handleCount(processId);
    s.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    s.user = GetGuiResources(process, GR_USEROBJECTS);
    s.windows = windowCount(processId);
    return s;
}

int run(const Mix& mix) {
    wchar_t tempText[MAX_PATH];
    GetTempPathW(MAX_PATH, tempText);
    const fs::path folder =
        fs::path(tempText) / (L"lyr-soak-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / L"temp");

    writeFile(folder / L"child.swf", scriptedMovie(10, {}, "000001"));
    for (int index = 1; index < kMovies; ++index) {
        const auto movie = dayMovie(index, mix, folder);
        if (movie.empty()) {
            std::fprintf(stderr, "soak_bench: movie %d could not be written\n", index);
            return 1;
        }
        writeFile(folder / (L"movie" + std::to_wstring(index) + L".swf"), movie);
    }
    payload::ProjectSettings settings;
    settings.title = L"soak";
    auto first = dayMovie(0, mix, folder);
    if (first.empty()) {
        std::fprintf(stderr, "soak_bench: movie 0 could not be written\n");
        return 1;
    }
    settings.forms.push_back(scriptedForm(L"main", std::move(first), 40));
    const std::string data(2048, 'd');
    settings.library[L"data.txt"].setContent(std::vector<std::uint8_t>(data.begin(), data.end()));
    settings.globalVariables[L"level"].setPlainText(L"7");
    writeProjector(folder / L"soak.exe", settings);

    ChildProcess child(folder / L"soak.exe", folder, folder / L"temp",
                       {{L"LYR_PLAYER_FORGET_ANSWERS", L"1"}});
    const win::UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child.id()));
    if (!child.started() || !process) {
        std::fprintf(stderr, "soak_bench: the projector did not start\n");
        return 1;
    }
    std::printf("part  private MiB  working set MiB  handles  GDI  USER  windows  seconds\n");
    const auto start = std::chrono::steady_clock::now();
    bool complete = true;
    for (int index = 0; index <= kParts && complete; ++index) {
        const fs::path at = folder / (L"at" + std::to_wstring(index));
        complete = waitFor([&] { return fs::exists(at); }, 30min);
        if (!complete) {
            std::printf("the movie did not reach gate %d\n", index);
            break;
        }
        const Sample s = sample(process.get(), child.id());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%4d  %11.1f  %15.1f  %7zu  %3lu  %4lu  %7zu  %7.0f\n", index, s.privateMiB,
                    s.workingSetMiB, s.handles, s.gdi, s.user, s.windows, seconds);
        std::fflush(stdout);
        std::ofstream(folder / (L"go" + std::to_wstring(index))) << "go";
    }
    const auto code = child.waitForExit(60s);
    std::printf("exit code %s\n", code ? std::to_string(*code).c_str() : "none (killed)");
    fs::remove_all(folder, ec);
    return complete && code == 0u ? 0 : 1;
}

} // namespace
} // namespace lyr::test

// soak_bench [calls|timers|forms|extracts]: the whole mix, or one kind alone.
int wmain(int argc, wchar_t** argv) {
    lyr::test::Mix mix;
    if (argc > 1) {
        const std::wstring only = argv[1];
        mix = {only == L"calls", only == L"timers", only == L"forms", only == L"extracts"};
        if (!(mix.calls || mix.timers || mix.forms || mix.extracts)) {
            std::fprintf(stderr, "usage: soak_bench [calls|timers|forms|extracts]\n");
            return 2;
        }
    }
    return lyr::test::run(mix);
}
