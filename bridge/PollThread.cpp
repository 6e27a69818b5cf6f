/*
 * Runs a work function over and over on one background thread, with a pause of `period` between
 * passes, until stop asks it to end. The thread and the object share one heap State. stop raises
 * the flag under the mutex and wakes the pause. It then waits up to `timeout` for the thread to
 * mark itself finished, joining it if so and detaching it otherwise.
 */
#include "bridge/PollThread.h"

#include <condition_variable>
#include <mutex>
#include <system_error>

namespace lyr {

// Shared with the thread, so that a thread left running after a timed-out stop
// still has its state when its current pass ends.
struct PollThread::State {
    Work work;
    std::chrono::milliseconds period{0};
    std::mutex mutex;
    std::condition_variable changed;
    // The work receives this flag, so a long pass can check it and end early.
    std::atomic<bool> stopRequested{false};
    bool finished = false;
    std::atomic<std::uint64_t> passes{0};
};

PollThread::~PollThread() {
    stop(std::chrono::milliseconds(10000));
}

bool PollThread::start(Work work, std::chrono::milliseconds period) {
    if (thread_.joinable())
        return false;
    auto state = std::make_shared<State>();
    state->work = std::move(work);
    state->period = period;
    try {
        thread_ = std::thread([state] {
            while (!state->stopRequested.load()) {
                state->work(state->stopRequested);
                state->passes.fetch_add(1);
                std::unique_lock lock(state->mutex);
                // True when stop was requested, which ends the loop at once instead of after the
                // rest of the period.
                if (state->changed.wait_for(lock, state->period,
                                            [&] { return state->stopRequested.load(); }))
                    break;
            }
            std::lock_guard lock(state->mutex);
            state->finished = true;
            state->changed.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

bool PollThread::stop(std::chrono::milliseconds timeout) {
    if (!thread_.joinable())
        return true;
    bool finished = false;
    {
        std::unique_lock lock(state_->mutex);
        state_->stopRequested.store(true);
        state_->changed.notify_all();
        // False when the timeout ran out while a pass was still running.
        finished = state_->changed.wait_for(lock, timeout, [&] { return state_->finished; });
    }
    if (finished)
        thread_.join();
    else
        thread_.detach();
    return finished;
}

std::uint64_t PollThread::passes() const {
    return state_ ? state_->passes.load() : 0;
}

} // namespace lyr
