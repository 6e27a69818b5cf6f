/*
 * Shows live I/O progress on a terminal. The constructor snapshots the process's byte counts and,
 * only for a terminal, starts a thread running run(), which after one quiet second redraws a
 * single line every 200 ms from fresh counts minus the snapshot. stop(), also called by the
 * destructor, sets stopping_ under mutex_, wakes the thread, joins it, and erases the line if
 * anything was drawn.
 */
#include "tools/packer/ProgressLine.h"

#include <cstdio>
#include <fstream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lyr::pack {
namespace {

constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

// Divides by 1048576; for example, 2621440 bytes gives 2.5.
double mebibytes(std::uint64_t bytes) {
    return double(bytes) / double(1 << 20);
}

} // namespace

IoCounts processIoCounts() {
    IoCounts counts;
#ifdef _WIN32
    IO_COUNTERS io{};
    // If the call fails, both counts stay 0.
    if (GetProcessIoCounters(GetCurrentProcess(), &io)) {
        counts.read = io.ReadTransferCount;
        counts.written = io.WriteTransferCount;
    }
#else
    // Characters passed through read and write calls, cached or not.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    // Reads key and value pairs until the first one that does not parse; a missing file leaves
    // both counts 0.
    while (io >> key >> value) {
        if (key == "rchar:")
            counts.read = value;
        else if (key == "wchar:")
            counts.written = value;
    }
#endif
    return counts;
}

std::string progressText(const IoCounts& since, const IoCounts& now, std::chrono::seconds elapsed) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f MiB read, %.1f MiB written (%lld s)",
                  mebibytes(now.read - since.read), mebibytes(now.written - since.written),
                  static_cast<long long>(elapsed.count()));
    return text;
}

bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

ProgressLine::ProgressLine(std::string label, std::ostream& out, bool terminal)
    : label_(std::move(label)), out_(out), start_(processIoCounts()),
      began_(std::chrono::steady_clock::now()) {
    // The thread is started in the body, once every member it uses, mutex_ and wake_ included, has
    // been constructed.
    if (terminal)
        thread_ = std::thread([this] { run(); });
}

void ProgressLine::run() {
    std::unique_lock lock(mutex_);
    // The predicate makes wait_for return true as soon as stopping_ is set, so work that ends
    // within a second draws nothing.
    if (wake_.wait_for(lock, kQuietFor, [this] { return stopping_; }))
        return;
    do {
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - began_);
        // The line is drawn while mutex_ is held, so stop() cannot set stopping_ in the middle of
        // a line; \r returns to the line start and \x1b[K clears whatever a longer earlier line
        // left behind.
        out_ << "\r" << label_ << ": " << progressText(start_, processIoCounts(), elapsed)
             << "\x1b[K" << std::flush;
        shown_ = true;
    } while (!wake_.wait_for(lock, kRedrawEvery, [this] { return stopping_; }));
}

void ProgressLine::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    // shown_ is read only after the join, when the thread can no longer change it; a second call
    // finds it false and the thread not joinable, and so does nothing.
    if (shown_) {
        out_ << "\r\x1b[K" << std::flush;
        shown_ = false;
    }
}

} // namespace lyr::pack
