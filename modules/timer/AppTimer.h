// One multimedia timer of the movie, started by a form. Its ticks arrive as
// posted messages on the user-interface thread (see TickSlots.h); the system
// timer never holds a pointer to this object.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace lyr::modules {

class AppTimer {
  public:
    // Holds a timer-resolution request and a tick slot for its whole life.
    explicit AppTimer(int formId);
    ~AppTimer();
    AppTimer(const AppTimer&) = delete;
    AppTimer& operator=(const AppTimer&) = delete;

    // Starts the system timer posting `tickMessage` to `target` with the
    // token as wParam. An interval the system refuses leaves a timer that
    // never ticks.
    void start(int timerId, int intervalMs, bool periodic, HWND target, UINT tickMessage);
    // Never waits for a tick in progress: a tick only posts.
    void stop();

    // The tick of this token, on the user-interface thread; false when the
    // token is not this timer's or its delivery was already taken. Counts the
    // tick and hands out the count it reports.
    bool takeTick(std::uint32_t token, int& count);

    // Called on the system's timer thread at the start of every tick, with
    // the tick's token (for measuring; null by default).
    using TickObserver = void (*)(std::uint32_t token);
    static void setTickObserver(TickObserver observer);

    int timerId() const { return timerId_; }
    int formId() const { return formId_; }
    bool running() const { return handle_ != 0; }
    const std::optional<std::uint32_t>& token() const { return token_; }

  private:
    static void CALLBACK onSystemTick(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    int timerId_ = 0;
    int formId_;
    UINT handle_ = 0;
    UINT resolution_ = 1;
    bool periodic_ = true;
    int count_ = 0;
    std::optional<std::uint32_t> token_;
};

} // namespace lyr::modules
