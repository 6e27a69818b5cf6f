// A thread that runs one piece of work periodically until asked to stop.
//
// The stop signal is process-local (a condition variable). The runtime this
// replaces used a named manual-reset event, kPollQuitEventName; a named event
// is shared by every process of the session that opens the same name, so one
// projector stopping its polling would stop the polling of every other
// projector running beside it. The name is kept for reference only and must
// not be given to a kernel object.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace lyr {

inline constexpr const wchar_t* kPollQuitEventName = L"CommandThreadQuitEvent";

class PollThread {
  public:
    // The work receives the stop flag so that a long pass can end early.
    using Work = std::function<void(const std::atomic<bool>& stopRequested)>;

    PollThread() = default;
    PollThread(const PollThread&) = delete;
    PollThread& operator=(const PollThread&) = delete;
    ~PollThread();

    // Runs `work`, then sleeps `period` (ended early by stop), until stopped.
    // False when a thread is already running or cannot be created.
    bool start(Work work, std::chrono::milliseconds period);

    // Signals the thread and waits up to `timeout` for it to end. A thread
    // cannot be killed safely (it may hold a lock or be inside a module), so
    // one that is still busy is left to finish its current pass on its own:
    // false is returned, and the caller must keep alive whatever that pass
    // may still touch. Without a thread: true.
    bool stop(std::chrono::milliseconds timeout);

    bool running() const { return thread_.joinable(); }

    // Completed passes of the current or last thread.
    std::uint64_t passes() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace lyr
