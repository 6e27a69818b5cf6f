// A progress line for long packing and inspecting: after about a second,
// and only when standard error is a terminal, a line such as
//   lyrpack pack: 312.4 MiB read, 280.1 MiB written (3 s)
// is rewritten in place a few times a second until the work ends, then
// erased. The figures are the bytes the process has read and written, as the
// system counts them, so the readers and writers need no hooks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace lyr::pack {

// The process's bytes read and written so far; zeros where unknown.
struct IoCounts {
    std::uint64_t read = 0;
    std::uint64_t written = 0;
};
IoCounts processIoCounts();

// "312.4 MiB read, 280.1 MiB written (3 s)"
std::string progressText(const IoCounts& since, const IoCounts& now, std::chrono::seconds elapsed);

bool standardErrorIsTerminal();

class ProgressLine {
  public:
    // Shows nothing unless `terminal`.
    ProgressLine(std::string label, std::ostream& out, bool terminal = standardErrorIsTerminal());
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { stop(); }

    // Ends the line (erasing it when it was shown); safe to call twice.
    void stop();

  private:
    void run();

    std::string label_;
    std::ostream& out_;
    IoCounts start_;
    std::chrono::steady_clock::time_point began_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool shown_ = false;
    std::thread thread_;
};

} // namespace lyr::pack
