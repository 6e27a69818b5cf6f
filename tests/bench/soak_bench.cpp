// A day of use in one projector process, in ten equal parts: a packed
// projector whose movies make 1,000,000 external calls of mixed commands,
// run 100 timer ids in turn (about 10,000 ticks), create and close 1,000
// forms and extract a library file to a variable 10,000 times. Before the
// first part and after each one the movie waits at a gate while the private
// memory, the handles and the GDI and USER objects of the process are read.
// Prints the figures; it is not a test:
//   soak_bench
// Each part is one movie (1,000 frames at 100 frames a second, 100 calls a
// frame) that loads the next one from disk when it ends. The stand-in player
// is told to keep no record of its answers, which would otherwise grow by a
// million strings.
#include "common/text/Utf.h"
#include "tests/support/CommandSession.h"
#include "tests/support/ProcessHarness.h"
#include "tests/support/ScriptedProject.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace lyr::test {
namespace {

using swf::ScriptAction;
using namespace std::chrono_literals;

constexpr int kParts = 10;
constexpr std::uint32_t kFrames = 1000;
constexpr int kCallsPerFrame = 100;
constexpr int kTimersPerPart = 10;       // each runs for 100 frames (1 s) at 10 ms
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

// The movie of part `part`: a gate at its start, the calls, and at its end
// the next part (or, after the last, a final gate and the end).
std::vector<std::uint8_t> partMovie(int part, const fs::path& folder) {
    const auto gate = [&](std::uint32_t frame, int index, std::vector<ScriptAction>& out) {
        out.push_back(command(frame, "Application.Library.extractToFile",
                              {"data.txt", utf8(folder / (L"at" + std::to_wstring(index)))}));
        out.push_back(
            ScriptAction::waitFor(frame, utf8(folder / (L"go" + std::to_wstring(index)))));
    };
    std::vector<ScriptAction> actions;
    actions.reserve(kFrames * kCallsPerFrame + 8);
    gate(1, part, actions);
    const fs::path child = folder / L"child.swf";
    for (std::uint32_t frame = 1; frame <= kFrames; ++frame) {
        int calls = 0;
        const int slot = static_cast<int>((frame - 1) / (kFrames / kTimersPerPart));
        const std::string timerId = std::to_string(part * kTimersPerPart + slot);
        if ((frame - 1) % (kFrames / kTimersPerPart) == 0) {
            actions.push_back(command(frame, "Application.Timer.start", {timerId, "10", "true"}));
            ++calls;
        } else if (frame % (kFrames / kTimersPerPart) == 0) {
            actions.push_back(command(frame, "Application.Timer.stop", {timerId}));
            ++calls;
        }
        if (frame % kFormEvery == 0) {
            const std::string name = "c" + std::to_string(part) + "_" + std::to_string(frame);
            actions.push_back(command(frame, "Application.createForm",
                                      {name, "noborder", utf8(child), "0", "0", "60", "40"}));
            ++calls;
        }
        actions.push_back(command(frame, "Application.Library.extractToVar", {"data.txt"}));
        ++calls;
        for (int i = calls; i < kCallsPerFrame; ++i) {
            actions.push_back(filler(frame, i));
        }
    }
    if (part + 1 < kParts) {
        actions.push_back(ScriptAction::loadMovie(
            kFrames, 0, utf8(folder / (L"part" + std::to_wstring(part + 1) + L".swf"))));
    } else {
        gate(kFrames, kParts, actions);
        actions.push_back(command(kFrames, "Application.exit", {}));
    }
    return scriptedMovie(10, std::move(actions), "000000",
                         {100, static_cast<std::uint16_t>(kFrames)});
}

struct Sample {
    double privateMiB = 0;
    DWORD handles = 0;
    DWORD gdi = 0;
    DWORD user = 0;
};

Sample sample(HANDLE process) {
    Sample s;
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof memory)) {
        s.privateMiB = double(memory.PrivateUsage) / (1 << 20);
    }
    GetProcessHandleCount(process, &s.handles);
    s.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    s.user = GetGuiResources(process, GR_USEROBJECTS);
    return s;
}

int run() {
    wchar_t tempText[MAX_PATH];
    GetTempPathW(MAX_PATH, tempText);
    const fs::path folder =
        fs::path(tempText) / (L"lyr-soak-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / L"temp");

    writeFile(folder / L"child.swf", scriptedMovie(10, {ScriptAction::close(2)}, "000001"));
    for (int part = 1; part < kParts; ++part) {
        writeFile(folder / (L"part" + std::to_wstring(part) + L".swf"), partMovie(part, folder));
    }
    payload::ProjectSettings settings;
    settings.title = L"soak";
    settings.forms.push_back(scriptedForm(L"main", partMovie(0, folder), 40));
    const std::string data(2048, 'd');
    settings.library[L"data.txt"].setContent(std::vector<std::uint8_t>(data.begin(), data.end()));
    settings.globalVariables[L"level"].setPlainText(L"7");
    writeProjector(folder / L"soak.exe", settings);

    ChildProcess child(folder / L"soak.exe", folder, folder / L"temp",
                       {{L"LYR_PLAYER_FORGET_ANSWERS", L"1"}});
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child.id());
    if (!child.started() || process == nullptr) {
        std::fprintf(stderr, "soak_bench: the projector did not start\n");
        return 1;
    }
    std::printf("part  private MiB  handles  GDI  USER  seconds\n");
    const auto start = std::chrono::steady_clock::now();
    bool complete = true;
    for (int index = 0; index <= kParts && complete; ++index) {
        const fs::path at = folder / (L"at" + std::to_wstring(index));
        complete = waitFor([&] { return fs::exists(at); }, 30min);
        if (!complete) {
            std::printf("the movie did not reach gate %d\n", index);
            break;
        }
        const Sample s = sample(process);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%4d  %11.1f  %7lu  %3lu  %4lu  %7.0f\n", index, s.privateMiB, s.handles, s.gdi,
                    s.user, seconds);
        std::fflush(stdout);
        std::ofstream(folder / (L"go" + std::to_wstring(index))) << "go";
    }
    const auto code = child.waitForExit(60s);
    CloseHandle(process);
    std::printf("exit code %s\n", code ? std::to_string(*code).c_str() : "none (killed)");
    fs::remove_all(folder, ec);
    return complete && code == 0u ? 0 : 1;
}

} // namespace
} // namespace lyr::test

int wmain() {
    return lyr::test::run();
}
