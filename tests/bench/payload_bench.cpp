// Locating and reading a payload that carries 200 MB of movies and library
// files, against a plain sequential read of the same file in the same run;
// and the peak memory of the load relative to the payload size. Prints
// figures; it asserts nothing.
//
//   LYR_BUILD_ROOT=build-payload scripts/build.sh bench
//   build-payload/bench/tests/payload/payload_bench [folder for the 200 MB file]
#include "payload/PayloadLocator.h"
#include "tools/packer/PayloadWriter.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace lyr::payload;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kRuntimeSize = 2 * kMiB;
constexpr int kMovies = 4;
constexpr std::size_t kMovieSize = 25 * kMiB;
constexpr int kLibraryFiles = 10;
constexpr std::size_t kLibraryFileSize = 10 * kMiB;
constexpr int kRuns = 5;

Bytes filler(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    std::uint32_t x = seed;
    for (auto& b : out) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

// Built in a child process so that the parent's peak memory is the load's.
bool writeProjector(const std::filesystem::path& path) {
    const pid_t child = fork();
    if (child == 0) {
        ProjectSettings s;
        for (int i = 0; i < kMovies; ++i) {
            FormDefinition& form = s.forms.emplace_back();
            form.name = L"form" + std::to_wstring(i);
            form.movie.setContent(filler(kMovieSize, 10 + i), ScrambleVariant::Movie);
        }
        for (int i = 0; i < kLibraryFiles; ++i) {
            s.library[L"file" + std::to_wstring(i)].setContent(filler(kLibraryFileSize, 100 + i));
        }
        s.secureValues[L"key"].setPlainText(L"value");
        lyr::FieldError error;
        auto payload = lyr::pack::buildPayload(s, error);
        if (!payload) {
            _exit(1);
        }
        // A stand-in runtime: varied bytes (the scanner meets its first magic
        // byte about every 256 bytes, as in real code) without the magic itself.
        Bytes file = filler(kRuntimeSize, 7);
        file.insert(file.end(), payload->begin(), payload->end());
        _exit(writeWholeFile(path, file) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What any program would do to get the file into memory.
std::size_t plainRead(const std::filesystem::path& path, std::uint8_t* into, std::size_t size) {
    const FilePtr f = openFile(path, "rb");
    std::size_t total = 0;
    while (f) {
        const std::size_t n = std::fread(into + total, 1, std::min(size - total, kMiB), f.get());
        total += n;
        if (n == 0) {
            break;
        }
    }
    return total;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const std::filesystem::path path = folder / "lyr-payload-bench.exe";
    if (!writeProjector(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return 1;
    }
    const auto fileSize = std::filesystem::file_size(path);
    const double payloadMiB = static_cast<double>(fileSize - kRuntimeSize) / kMiB;

    // First load in a fresh process state: its growth of the peak RSS is the
    // memory the load needs.
    const long rssBefore = peakRssKiB();
    double firstLoadMs = 0;
    {
        ProjectSettings settings;
        const auto start = Clock::now();
        if (!loadPayload(path, settings)) {
            std::fprintf(stderr, "the payload did not load\n");
            return 1;
        }
        firstLoadMs = millisSince(start);
    }
    const long rssAfterLoad = peakRssKiB();

    std::vector<double> loadMs, readMs, freshReadMs;
    Bytes buffer(fileSize);
    for (int run = 0; run < kRuns; ++run) {
        {
            ProjectSettings settings;
            const auto start = Clock::now();
            loadPayload(path, settings);
            loadMs.push_back(millisSince(start));
        }
        const auto start = Clock::now();
        if (plainRead(path, buffer.data(), buffer.size()) != fileSize) {
            std::fprintf(stderr, "short plain read\n");
            return 1;
        }
        readMs.push_back(millisSince(start));

        // The same read into memory allocated for it and not zeroed, as a
        // loader must: a block this large is always fresh pages from the
        // system, as in a process that has just started.
        const auto freshStart = Clock::now();
        const std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[fileSize]);
        if (plainRead(path, fresh.get(), fileSize) != fileSize) {
            return 1;
        }
        freshReadMs.push_back(millisSince(freshStart));
    }

    // Producing every content once (unscrambling 200 MB).
    ProjectSettings settings;
    loadPayload(path, settings);
    const auto start = Clock::now();
    std::size_t produced = 0;
    for (const FormDefinition& form : settings.forms) {
        produced += form.movieContent()->size();
    }
    for (const auto& [name, file] : settings.library) {
        produced += file.content()->size();
    }
    const double contentMs = millisSince(start);

    const double growthMiB = static_cast<double>(rssAfterLoad - rssBefore) / 1024.0;
    std::printf("file %.1f MiB (runtime %.1f MiB + payload %.1f MiB), %d runs, page cache warm\n",
                static_cast<double>(fileSize) / kMiB, static_cast<double>(kRuntimeSize) / kMiB,
                payloadMiB, kRuns);
    std::printf("locate + read payload:   median %8.1f ms (first, cold process: %.1f ms)\n",
                median(loadMs), firstLoadMs);
    std::printf("plain sequential read:   median %8.1f ms into a reused buffer, %.1f ms into new "
                "memory\n",
                median(readMs), median(freshReadMs));
    std::printf("ratio payload/plain:     %.2f (median load / reused buffer), %.2f (first load, "
                "cold / new memory)\n",
                median(loadMs) / median(readMs), firstLoadMs / median(freshReadMs));
    std::printf("peak memory of the load: %.1f MiB = %.2f x payload size\n", growthMiB,
                growthMiB / payloadMiB);
    std::printf("all contents unscrambled: %.1f MiB in %.1f ms\n",
                static_cast<double>(produced) / kMiB, contentMs);
    std::filesystem::remove(path);
    return 0;
}
