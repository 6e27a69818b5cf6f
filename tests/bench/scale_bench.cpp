// Whether a projector's start-up and memory grow with its payload, and what
// extracting a large library file costs:
//   scale_bench <runtime.exe> [runs]
// Two projectors are packed here, the same one-form project with a library
// file of 1 MiB and of 600 MiB that the movie never touches. Each run is
// timed from process start to the first frame of its main form (the stand-in
// player sets a named event there), and the process's private memory is read
// at that moment. Then one 100 MiB library file of a payload is extracted,
// against a plain copy of a 100 MiB file. Prints medians and ratios; it is
// not a test. Everything it writes goes into one folder under the temporary
// folder, removed at the end.
#include "common/win/UniqueHandle.h"
#include "payload/PayloadLocator.h"
#include "tests/support/StandInKit.h"
#include "tools/packer/PayloadWriter.h"
#include "tools/swf/ScriptedMovie.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using lyr::payload::BlockStore;

constexpr std::uint64_t kMiB = 1 << 20;

// Bytes made up from their offset: large library files without a source
// file to read them from.
class PatternStore final : public BlockStore {
  public:
    std::size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::uint64_t at = offset + i;
            out[i] = static_cast<std::uint8_t>((at * 2654435761u) >> 13);
        }
        return out.size();
    }
};

lyr::payload::StoredBlock patternBlock(std::uint64_t size) {
    return lyr::payload::StoredBlock::fromPlain(std::make_shared<PatternStore>(), size,
                                                lyr::payload::ScrambleVariant::File);
}

bool appendPayloadTo(const fs::path& file, const char* mode,
                     const lyr::payload::ProjectSettings& settings) {
    lyr::payload::FilePtr out = lyr::payload::openFile(file, mode);
    lyr::FieldError error;
    const bool written = out && lyr::pack::appendPayload(settings, out.get(), error);
    return out && std::fclose(out.release()) == 0 && written;
}

// The runtime with a one-form project and one library file appended.
bool packProjector(const fs::path& runtime, const fs::path& target, std::uint64_t librarySize) {
    lyr::swf::MovieScript script;
    script.formId = "000000";
    script.actions.push_back(lyr::swf::ScriptAction::call(1, "lyr.hasEI", {"{formid}", ""}));
    lyr::swf::ScriptedMovieSpec params;
    params.header.version = 10;
    const std::string movie = lyr::swf::writeScriptedMovie(params, script);

    lyr::payload::ProjectSettings settings;
    settings.title = L"scale bench";
    lyr::payload::FormDefinition form;
    form.name = L"main";
    form.windowTitle = L"scale bench";
    form.width = 400;
    form.height = 300;
    form.visible = true;
    form.movie.setContent(lyr::payload::Bytes(movie.begin(), movie.end()),
                          lyr::payload::ScrambleVariant::Movie);
    settings.forms.push_back(std::move(form));
    settings.library[L"media.bin"].block = patternBlock(librarySize);
    return CopyFileW(runtime.c_str(), target.c_str(), FALSE) &&
           appendPayloadTo(target, "ab", settings);
}

struct Run {
    double ms = -1;
    double privateMiB = -1;
    double workingSetMiB = -1;
};

BOOL CALLBACK closeVisible(HWND window, LPARAM pid) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(pid) && IsWindowVisible(window)) {
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return FALSE;
    }
    return TRUE;
}

// From CreateProcess to the moment the projector sets `ready`, and its
// memory then; ms is -1 when it ends or a minute passes first.
Run timeRun(const fs::path& exe, HANDLE ready) {
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ResetEvent(ready);
    Run run;
    const auto start = Clock::now();
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        exe.parent_path().c_str(), &startup, &info)) {
        return run;
    }
    const lyr::win::UniqueHandle process(info.hProcess), thread(info.hThread);
    const HANDLE waits[] = {ready, info.hProcess};
    if (WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0) {
        run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(info.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                 sizeof memory)) {
            run.privateMiB = double(memory.PrivateUsage) / kMiB;
            run.workingSetMiB = double(memory.WorkingSetSize) / kMiB;
        }
    }
    EnumWindows(closeVisible, static_cast<LPARAM>(info.dwProcessId));
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double timedMs(const std::function<bool()>& step) {
    const auto start = Clock::now();
    const bool ok = step();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ok ? ms : -1;
}

struct Figures {
    std::vector<double> ms, privateMiB, workingSetMiB;
    void add(const Run& run) {
        ms.push_back(run.ms);
        privateMiB.push_back(run.privateMiB);
        workingSetMiB.push_back(run.workingSetMiB);
    }
};

int startupFigures(const fs::path& runtime, const fs::path& folder, int runs) {
    const fs::path small = folder / L"small.exe", large = folder / L"large.exe";
    if (!packProjector(runtime, small, 1 * kMiB) || !packProjector(runtime, large, 600 * kMiB) ||
        !CopyFileW(lyr::test::standInControlFile().c_str(),
                   (folder / lyr::flash::kControlFileName).c_str(), FALSE)) {
        std::fprintf(stderr, "scale_bench: cannot pack the projectors\n");
        return 1;
    }
    const std::wstring eventName = L"lyr-scale-bench-" + std::to_wstring(GetCurrentProcessId());
    const lyr::win::UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    SetEnvironmentVariableW(L"LYR_PLAYER_FRAME_EVENT", eventName.c_str());
    Figures smallRuns, largeRuns;
    for (int i = 0; i < runs; ++i) {
        smallRuns.add(timeRun(small, ready.get()));
        largeRuns.add(timeRun(large, ready.get()));
    }
    const double s = median(smallRuns.ms), l = median(largeRuns.ms);
    std::printf("projector sizes: %.1f MiB and %.1f MiB\n", double(fs::file_size(small)) / kMiB,
                double(fs::file_size(large)) / kMiB);
    std::printf("start-up to first frame (median of %d): 1 MiB library %.1f ms, 600 MiB library "
                "%.1f ms, ratio %.2f\n",
                runs, s, l, s > 0 ? l / s : 0.0);
    const double sp = median(smallRuns.privateMiB), lp = median(largeRuns.privateMiB);
    std::printf("private memory at the first frame: 1 MiB library %.1f MiB, 600 MiB library "
                "%.1f MiB, difference %+.1f MiB\n",
                sp, lp, lp - sp);
    std::printf("working set at the first frame: 1 MiB library %.1f MiB, 600 MiB library "
                "%.1f MiB\n",
                median(smallRuns.workingSetMiB), median(largeRuns.workingSetMiB));
    return s < 0 || l < 0 ? 1 : 0;
}

// The library file streamed out of the payload against a plain copy of a
// file of the same size; each the median of `runs`, after one run that
// brings both files into the system's cache.
int extractFigures(const fs::path& folder, int runs) {
    const std::uint64_t size = 100 * kMiB;
    lyr::payload::ProjectSettings settings;
    settings.forms.emplace_back();
    settings.library[L"media.bin"].block = patternBlock(size);
    const fs::path payloadFile = folder / L"extract.pay", plainFile = folder / L"plain.bin";
    if (!appendPayloadTo(payloadFile, "wb", settings) ||
        !patternBlock(size).writeContent(plainFile, lyr::payload::ScrambleVariant::File)) {
        std::fprintf(stderr, "scale_bench: cannot write the extraction files\n");
        return 1;
    }
    lyr::payload::ProjectSettings loaded;
    if (!lyr::payload::loadPayload(payloadFile, loaded)) {
        std::fprintf(stderr, "scale_bench: cannot load the payload\n");
        return 1;
    }
    const fs::path extracted = folder / L"extracted.bin", copied = folder / L"copied.bin";
    std::vector<double> extract, copy;
    for (int i = 0; i <= runs; ++i) {
        const double e =
            timedMs([&] { return loaded.extractLibraryFile(L"media.bin", extracted); });
        const double c =
            timedMs([&] { return CopyFileW(plainFile.c_str(), copied.c_str(), FALSE) != FALSE; });
        if (i > 0) {
            extract.push_back(e);
            copy.push_back(c);
        }
    }
    const bool same = fs::file_size(extracted) == size && fs::file_size(copied) == size;
    const double e = median(extract), c = median(copy);
    std::printf("100 MiB library file (median of %d): extraction %.1f ms, plain copy %.1f ms, "
                "ratio %.2f%s\n",
                runs, e, c, c > 0 ? e / c : 0.0, same ? "" : " (sizes differ!)");
    return e < 0 || c < 0 || !same ? 1 : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: scale_bench <runtime.exe> [runs]\n");
        return 2;
    }
    const int runs = argc > 2 ? _wtoi(argv[2]) : 7;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const fs::path folder =
        fs::path(temp) / (L"lyr-scale-bench-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ec;
    fs::create_directories(folder, ec);
    int rc = startupFigures(argv[1], folder, runs);
    rc |= extractFigures(folder, runs);
    fs::remove_all(folder, ec);
    return rc;
}
